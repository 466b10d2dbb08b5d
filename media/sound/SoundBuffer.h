// The sound device and its streaming buffers: the thin layer between the
// engine's five channels and the audio service.  A stream is one looping
// device buffer of a few blocks, fed from a decoder; each time the play
// cursor passes the end of a block the stream's event fires and
// HandleNotification refills the block the cursor has left.  Looping of the
// sound itself is done by rewinding the decoder inside a refill; a sound that
// does not loop ends by stopping the buffer once the bytes played pass the
// decoder's total size.  Nothing is ever loaded whole into a device buffer.
//
// The classes take no lock; their callers hold the engine's sound lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/sound/SoundDecoder.h"
#include "platform/Audio.h"

namespace plat {
class IWindow;
}

class CStreamBuffer;

class CSoundDevice {
public:
    // The device opens on the given audio service (the process-wide one by default).
    explicit CSoundDevice(plat::IAudio* audio = nullptr);
    ~CSoundDevice();
    CSoundDevice(const CSoundDevice&) = delete;
    CSoundDevice& operator=(const CSoundDevice&) = delete;

    // Releases an existing device, opens the default one, and unless the level
    // is normal sets the mix format.  The first failure is returned.
    plat::HRESULT Initialize(plat::IWindow* hwnd, uint32_t level, uint16_t channels, uint32_t samplesPerSec,
                             uint16_t bitsPerSample);
    plat::HRESULT SetPrimaryFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample);
    // A stream of blockCount blocks of blockBytes in the decoder's format, with
    // one notification on the last byte of every block, all on hNotifyEvent.
    // The decoder passes to the stream; on failure it is deleted here.
    plat::HRESULT CreateStreamBuffer(std::unique_ptr<CStreamBuffer>* ppStream, std::unique_ptr<CSoundDecoder> pDecoder,
                                     uint32_t flags, uint32_t blockCount, uint32_t blockBytes,
                                     plat::EventHandle hNotifyEvent);
    void Release();

    plat::IAudio* m_pDirectSound = nullptr;  // the open device; null until Initialize succeeds

private:
    plat::IAudio* m_pAudio;
};

class CSoundBuffer {
public:
    CSoundBuffer(std::vector<std::unique_ptr<plat::IAudioBuffer>> buffers, uint32_t bytes,
                 std::unique_ptr<CSoundDecoder> decoder);
    virtual ~CSoundBuffer();
    CSoundBuffer(const CSoundBuffer&) = delete;
    CSoundBuffer& operator=(const CSoundBuffer&) = delete;

    // Fills the whole buffer from the start of the sound; with bRepeat the sound
    // is repeated until the buffer is full, otherwise silence follows it.
    plat::HRESULT FillBuffer(plat::IAudioBuffer* buffer, bool bRepeat);
    // Brings a lost buffer back; S_FALSE when it was not lost.
    plat::HRESULT RestoreBuffer(plat::IAudioBuffer* buffer, bool* pbRestored);
    plat::IAudioBuffer* GetFreeBuffer();
    plat::IAudioBuffer* GetBuffer(uint32_t index);
    plat::HRESULT Play(uint32_t priority, uint32_t flags);
    plat::HRESULT Stop();
    plat::HRESULT Reset();
    bool IsPlaying();
    CSoundDecoder* GetDecoder() { return m_pDecoder.get(); }

protected:
    uint8_t SilenceByte() const;

    std::vector<std::unique_ptr<plat::IAudioBuffer>> m_ppBuffers;
    uint32_t m_nBufferBytes;
    std::unique_ptr<CSoundDecoder> m_pDecoder;
    uint32_t m_nBufferCount;
};

class CStreamBuffer final : public CSoundBuffer {
public:
    CStreamBuffer(std::unique_ptr<plat::IAudioBuffer> buffer, uint32_t totalBytes,
                  std::unique_ptr<CSoundDecoder> decoder, uint32_t blockBytes);
    ~CStreamBuffer() override;

    // Called each time the stream's event fires: refills the block the play
    // cursor has left, counts the bytes played, and stops a sound that does not
    // loop once they pass its size.
    plat::HRESULT HandleNotification(bool bLoop);

    uint32_t GetPlayedBytes() const { return m_nPlayedBytes; }
    uint32_t GetWriteCursor() const { return m_nWriteCursor; }
    uint32_t GetBlockBytes() const { return m_nBlockBytes; }
    bool HasEnded() const { return m_bEnded; }

private:
    uint32_t m_nLastPlayCursor = 0;
    uint32_t m_nPlayedBytes = 0;
    uint32_t m_nBlockBytes;
    uint32_t m_nWriteCursor = 0;
    bool m_bEnded = false;
};
