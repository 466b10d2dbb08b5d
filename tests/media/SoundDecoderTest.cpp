/*
 * Builds small sound files in memory, opens them through the decoder factory and compares the
 * decoded bytes and reported format with known values. The usual path runs from a fixture that
 * makes the file bytes, through Decoder(), which hands the factory its own copy, to ReadAll(),
 * which drains the sound, and Samples() where values matter more than bytes. A decoder keeps its
 * read position, so a second pass over the same one needs Rewind() first. The last test takes the
 * path-based factory instead, with a loose file and an archive member.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "media/ArcWriter.h"
#include "media/sound/SoundDecoder.h"
#include "support/SoundFixtures.h"
#include "support/TempGameFolder.h"

using namespace plat;

namespace {

// The decoder takes ownership of the array, so the bytes are copied and the caller's vector may go
// away. An empty file still gets a one-byte array but is passed with size 0, and memcpy is skipped
// because an empty vector's data() may be null.
std::unique_ptr<CSoundDecoder> Decoder(const std::vector<uint8_t>& file) {
    auto data = std::make_unique<uint8_t[]>(file.size() ? file.size() : 1);
    if (!file.empty()) std::memcpy(data.get(), file.data(), file.size());
    return CreateSoundDecoderFromBytes(std::move(data), static_cast<uint32_t>(file.size()));
}

// Reads the whole sound in requests of the given size.
std::vector<uint8_t> ReadAll(CSoundDecoder& d, uint32_t chunk) {
    // A failed read and the end of the sound both just stop the loop, so a caller that must tell
    // them apart has to call Read() itself. What was read before a failure is still returned.
    std::vector<uint8_t> out;
    std::vector<uint8_t> buf(chunk);
    // The bound keeps a decoder that never reports its end from hanging the test run. With
    // one-byte requests it also caps the result at 1000000 bytes.
    for (int guard = 0; guard < 1000000; ++guard) {
        uint32_t n = 0;
        if (Failed(d.Read(buf.data(), chunk, &n)) || n == 0) break;
        EXPECT_LE(n, chunk);
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    }
    return out;
}

// Joins little-endian byte pairs; the int16_t cast restores the sign, so 0x01 0xFF becomes 0xFF01,
// which is -255. An odd last byte is dropped.
std::vector<int> Samples(const std::vector<uint8_t>& bytes) {
    std::vector<int> out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return out;
}

}  // namespace

TEST(SoundDecoders, FirstFourBytesPickTheDecoder) {
    struct Case {
        std::vector<uint8_t> file;
        const char* kind;
    };
    const std::vector<uint8_t> wave = fixture::MakeWave(1, 11025, 8, {1, 2, 3});
    const std::vector<uint8_t> sshd = fixture::MakeSShd(44100, 1, 16, fixture::SShdFrame(0, 0, 0, {1}));
    // Ogg is the fallback: empty input, input under four bytes and unknown tags all go there. The
    // lower-case "riff" entry shows that the tag is compared with case.
    const Case cases[] = {
        {{}, "ogg"},
        {{'R', 'I', 'F'}, "ogg"},
        {wave, "wave"},
        {sshd, "sshd"},
        {{'O', 'g', 'g', 'S', 0, 0, 0}, "ogg"},
        {{'r', 'i', 'f', 'f', 0, 0, 0, 0}, "ogg"},
    };
    for (const Case& c : cases) {
        auto d = Decoder(c.file);
        ASSERT_TRUE(d);
        // "ogg" here means neither of the other two types; the Ogg class itself is not checked
        // until the tone test.
        const std::string kind = dynamic_cast<CWaveDecoder*>(d.get())   ? "wave"
                                 : dynamic_cast<CSShdDecoder*>(d.get()) ? "sshd"
                                                                        : "ogg";
        EXPECT_EQ(kind, c.kind) << c.file.size();
        if (kind == "ogg") {
            EXPECT_EQ(d->GetSize(), 0u);  // none of these is a real Ogg
        }
    }
}

TEST(WaveDecoder, PcmOfEveryLayoutComesOutAsStored) {
    struct Case {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
    };
    const Case cases[] = {{1, 11025, 8}, {2, 22050, 8}, {1, 22050, 16}, {2, 44100, 16}};
    for (const Case& c : cases) {
        // 1001 sample frames give between 1001 bytes (mono, 8-bit) and 4004 bytes (stereo,
        // 16-bit), so the data chunk has an odd length in the first case.
        const auto pcm = fixture::PcmBytes(fixture::Sine(440, c.rate, 1001, c.channels, 12000), c.bits);
        auto d = Decoder(fixture::MakeWave(c.channels, c.rate, c.bits, pcm));
        ASSERT_EQ(d->GetSize(), pcm.size());
        const WAVEFORMATEX* f = d->GetFormat();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->wFormatTag, 1);
        EXPECT_EQ(f->nChannels, c.channels);
        EXPECT_EQ(f->nSamplesPerSec, c.rate);
        EXPECT_EQ(f->wBitsPerSample, c.bits);
        EXPECT_EQ(f->nBlockAlign, c.channels * c.bits / 8);
        EXPECT_EQ(f->cbSize, 0);
        // Seven is no multiple of a 2-byte or 4-byte block, so requests end in the middle of a
        // sample frame and the next one must go on from that very byte.
        EXPECT_EQ(ReadAll(*d, 7), pcm);
        ASSERT_EQ(d->Rewind(), S_OK);
        // More than the longest case holds, so one short read returns the whole sound and the next
        // returns 0 bytes.
        EXPECT_EQ(ReadAll(*d, 100000), pcm);
    }
}

TEST(WaveDecoder, WalksPastOtherChunksAndKeepsExtraFormatBytes) {
    const std::vector<uint8_t> pcm = {10, 20, 30, 40};
    fixture::WaveOptions o;
    o.chunksBeforeFmt = {"LIST:odd", "JUNK:x"};  // odd sizes with their pad bytes
    o.chunksBeforeData = {"fact:abcd"};
    // A tag other than PCM is passed on unchanged together with its extra bytes, and cbSize counts
    // those bytes.
    o.formatTag = 2;
    o.formatExtra = {1, 2, 3, 4, 5, 6, 7};
    auto d = Decoder(fixture::MakeWave(1, 8000, 16, pcm, o));
    ASSERT_EQ(d->GetSize(), 4u);
    EXPECT_EQ(d->GetFormat()->wFormatTag, 2);
    EXPECT_EQ(d->GetFormat()->cbSize, 7);
    EXPECT_EQ(static_cast<CWaveDecoder*>(d.get())->GetFormatExtra(), o.formatExtra);
    EXPECT_EQ(ReadAll(*d, 3), pcm);
}

TEST(WaveDecoder, TheExtensibleFormatWithPcmInsideIsPcm) {
    const std::vector<uint8_t> pcm = {1, 2, 3, 4};
    // The code selects the sub-format, and resize() then sets how much of the extension the file
    // carries. A full extension has 22 bytes: 2 for the valid bits, 4 for the channel mask and 16
    // for the sub-format identifier. With 8 bytes just 2 of the identifier are left, too few to
    // recognise PCM.
    const auto extensible = [](uint8_t code, size_t extraBytes) {
        fixture::WaveOptions o = fixture::ExtensibleWave(code);
        o.formatExtra.resize(extraBytes);
        return o;
    };
    const struct {
        const char* name;
        uint8_t code;
        size_t extraBytes;
        uint16_t tag;
    } cases[] = {
        {"PCM inside", 1, 22, 1},
        {"float inside stays extensible", 3, 22, 0xFFFE},
        {"a sub-format cut short stays extensible", 1, 8, 0xFFFE},
    };
    for (const auto& c : cases) {
        auto d = Decoder(fixture::MakeWave(2, 22050, 16, pcm, extensible(c.code, c.extraBytes)));
        ASSERT_TRUE(d->GetFormat()) << c.name;
        EXPECT_EQ(d->GetFormat()->wFormatTag, c.tag) << c.name;
        EXPECT_EQ(d->GetFormat()->nChannels, 2) << c.name;
        // The sample bytes come out as stored in all three cases; the sub-format changes nothing
        // but the reported tag.
        EXPECT_EQ(ReadAll(*d, 3), pcm) << c.name;
    }
}

TEST(WaveDecoder, DamagedFilesGiveNothingOrWhatTheyHold) {
    const auto pcm = fixture::PcmBytes(fixture::Sine(440, 8000, 100, 1, 9000), 16);
    {
        // A "fmt " chunk under 16 bytes: no format, nothing to play.
        fixture::WaveOptions o;
        o.fmtSizeOverride = 14;
        auto d = Decoder(fixture::MakeWave(1, 8000, 16, pcm, o));
        EXPECT_EQ(d->GetSize(), 0u);
        uint8_t b[4];
        uint32_t n = 9;
        EXPECT_TRUE(Failed(d->Read(b, 4, &n)));
    }
    {
        // A data chunk longer than the file: it ends where the file ends.
        fixture::WaveOptions o;
        o.dataSizeOverride = 0x7FFFFFF0;
        auto d = Decoder(fixture::MakeWave(1, 8000, 16, pcm, o));
        EXPECT_EQ(d->GetSize(), pcm.size());
        EXPECT_EQ(ReadAll(*d, 64), pcm);
    }
    {
        // No data chunk, RIFF of another form, a truncated header.
        auto noData = fixture::MakeWave(1, 8000, 16, pcm);
        // The RIFF header takes 12 bytes and the "fmt " chunk 8 + 16, so cutting at 36 removes the
        // 8-byte data chunk header along with the samples.
        noData.resize(44 - 8);
        EXPECT_EQ(Decoder(noData)->GetSize(), 0u);
        auto avi = fixture::MakeWave(1, 8000, 16, pcm);
        // Offset 8 holds the form type, after "RIFF" and the 4-byte size. The first four bytes
        // still pick the wave decoder, which then has to turn the file down itself.
        std::memcpy(avi.data() + 8, "AVI ", 4);
        EXPECT_EQ(Decoder(avi)->GetSize(), 0u);
        EXPECT_EQ(Decoder({'R', 'I', 'F', 'F', 0xFF, 0xFF})->GetSize(), 0u);
    }
}

// Vectors computed by hand from the decoding formulas.
TEST(SShdDecoder, SampleArithmetic) {
    // Nibbles are signed 4-bit values: 0xF counts as -1. One is worth 4096 at shift 0 and half as
    // much for each further shift, and the filter adds a prediction from earlier output.
    struct Case {
        int shift, filter;
        std::vector<int> nibbles;
        std::vector<int> expect;
    };
    // In the first case nibble 1 gives 4096; nibble 2 gives 8192 plus 15/16 of 4096, together
    // 12032; the zero nibbles then decay by 15/16 each. The filter 4 case also shows that the
    // history keeps the full value: its third sample, 160636 before the cut to 16 bits (29564),
    // follows from 83328 and not from the stored 17792.
    const Case cases[] = {
        {0, 1, {1, 2, 0, 0, 0, 0}, {4096, 12032, 11280, 10575, 9914, 9294}},
        // y + 0.5 truncated toward zero: -256 is stored as -255.
        {4, 0, {0xF}, {-255}},
        // No clamping: only the low 16 bits are kept (83328 -> 17792).
        {0, 4, {7, 7, 7, 7, 7, 7}, {28672, 17792, 29564, -5380, -25683, 29813}},
        {0, 2, {7, 7, 7, 7, 7, 7, 7}, {28672, 14656, 18399, -30047, -3404, 29560, 586}},
        {0, 3, {1, 2, 0, 0, 0, 0}, {4096, 14464, 18628, 16094, 8636, -606}},
        // Shift 12 and nibble 0xF: s = -1, and -1 + 0.5 truncates to 0.
        {12, 0, {0xF, 1}, {0, 1}},
        // A filter index past the table predicts nothing.
        {0, 9, {1, 1}, {4096, 4096}},
    };
    for (const Case& c : cases) {
        auto d = Decoder(fixture::MakeSShd(44100, 1, 16, fixture::SShdFrame(c.shift, c.filter, 0, c.nibbles)));
        // One 16-byte frame decodes to 28 samples of 2 bytes. Cases list fewer samples than that,
        // and just the listed ones are compared.
        ASSERT_EQ(d->GetSize(), 56u);
        const auto s = Samples(ReadAll(*d, 56));
        ASSERT_EQ(s.size(), 28u);
        for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_EQ(s[i], c.expect[i]) << "filter " << c.filter << " #" << i;
    }
}

TEST(SShdDecoder, BlocksInterleaveChannelsAndHandOutAcrossReads) {
    // Stereo, interleave 32 (two frames per channel part), three blocks.
    std::vector<uint8_t> frames;
    for (int block = 0; block < 3; ++block) {
        for (int c = 0; c < 2; ++c) {
            for (int f = 0; f < 2; ++f) {
                std::vector<int> n(28);
                // The nibbles shift with frame, channel and block, and each channel has its own
                // filter, so parts taken in the wrong order or a history shared between channels
                // would change the samples.
                for (int i = 0; i < 28; ++i) n[i] = (i + f * 3 + c * 5 + block) & 7;
                const auto fr = fixture::SShdFrame(4, c + 1, 0, n);
                frames.insert(frames.end(), fr.begin(), fr.end());
            }
        }
    }
    const auto file = fixture::MakeSShd(22050, 2, 32, frames);
    auto d = Decoder(file);
    ASSERT_EQ(d->GetSize(), 12u * 56);
    EXPECT_EQ(d->GetFormat()->nChannels, 2);
    EXPECT_EQ(d->GetFormat()->nBlockAlign, 4);
    EXPECT_EQ(d->GetFormat()->nSamplesPerSec, 22050u);
    // One decoded block covers both channels: 2 channels x 2 frames x 56 bytes = 224.
    EXPECT_EQ(static_cast<CSShdDecoder*>(d.get())->GetBlockBytes(), 2u * 2 * 56);
    const auto whole = ReadAll(*d, 1 << 20);
    ASSERT_EQ(whole.size(), 12u * 56);
    // Requests of 1 and 7 bytes split samples, 56 is a quarter of a block, and 4096 exceeds the
    // whole 672 bytes. Rewind() must also clear the prediction history, or the first samples of
    // the next pass would differ.
    for (uint32_t chunk : {1u, 7u, 56u, 4096u}) {
        d->Rewind();
        EXPECT_EQ(ReadAll(*d, chunk), whole) << chunk;
    }
    // Channel 1 of the first block is the mono decoding of its two frames.
    std::vector<uint8_t> right(frames.begin() + 32, frames.begin() + 64);
    // Bytes 32 to 63 follow channel 0's 32-byte part, so they are channel 1's two frames.
    const auto mono = Samples(ReadAll(*Decoder(fixture::MakeSShd(22050, 1, 32, right)), 4096));
    const auto s = Samples(whole);
    // This holds for the first block alone, where both decoders start with an empty history; later
    // blocks carry the history on.
    for (size_t i = 0; i < 56; ++i) EXPECT_EQ(s[i * 2 + 1], mono[i]) << i;
}

TEST(SShdDecoder, EndFlagSilencesTheRestOfThatPartOnly) {
    // Mono, interleave 48 (three frames per block), two blocks: the second frame
    // of block 0 carries the end flag.
    std::vector<uint8_t> frames;
    auto add = [&](int flag) {
        const auto fr = fixture::SShdFrame(0, 1, flag, std::vector<int>(28, 1));
        frames.insert(frames.end(), fr.begin(), fr.end());
    };
    add(0);
    // The flagged frame is silent itself, and so is the one after it although its own flag is 0:
    // samples 28 to 83 of the 84 in block 0.
    add(7);
    add(0);
    add(0);
    add(0);
    add(0);
    const auto s = Samples(ReadAll(*Decoder(fixture::MakeSShd(44100, 1, 48, frames)), 4096));
    ASSERT_EQ(s.size(), 6u * 28);
    for (int i = 28; i < 84; ++i) EXPECT_EQ(s[i], 0) << i;
    // Block 1 goes on from the history frame 0 left (silent frames keep it):
    // its first sample equals what frame 1 would have begun with.
    std::vector<uint8_t> again(frames.begin(), frames.begin() + 16);
    // Frame 0 twice in one block: sample 28 is then what the same nibbles give with frame 0's
    // history behind them.
    again.insert(again.end(), frames.begin(), frames.begin() + 16);
    const auto cont = Samples(ReadAll(*Decoder(fixture::MakeSShd(44100, 1, 32, again)), 4096));
    EXPECT_EQ(s[84], cont[28]);
    // A history reset at the block boundary would make block 1 begin like the very first sample,
    // 4096.
    EXPECT_NE(s[84], s[0]);
}

TEST(SShdDecoder, BlockSizesFromTheInterleave) {
    for (uint32_t channels : {1u, 2u}) {
        const std::vector<uint8_t> frames(0x800 * channels * 2, 0);
        auto d = Decoder(fixture::MakeSShd(44100, channels, 0x800, frames));
        // An interleave of 0x800 holds 2048 / 16 = 128 frames per channel, and 128 x 56 = 7168
        // bytes.
        EXPECT_EQ(static_cast<CSShdDecoder*>(d.get())->GetBlockBytes(), 7168u * channels);
        EXPECT_EQ(d->GetSize(), frames.size() / 16 * 56);
    }
    // A channel field other than 2 is mono.
    auto d = Decoder(fixture::MakeSShd(44100, 6, 16, std::vector<uint8_t>(16, 0)));
    EXPECT_EQ(d->GetFormat()->nChannels, 1);
}

TEST(SShdDecoder, BadHeadersNeverHangOrOverrun) {
    const auto frame = fixture::SShdFrame(0, 1, 0, std::vector<int>(28, 3));
    std::vector<uint8_t> frames;
    for (int i = 0; i < 5; ++i) frames.insert(frames.end(), frame.begin(), frame.end());
    {
        // Under its header size.
        auto d = Decoder({'S', 'S', 'h', 'd', 1, 2, 3});
        EXPECT_EQ(d->GetSize(), 0u);
        EXPECT_TRUE(ReadAll(*d, 100).empty());
    }
    for (uint32_t interleave : {0u, 8u}) {
        // A block under one frame cannot be decoded: an empty sound.
        auto d = Decoder(fixture::MakeSShd(44100, 2, interleave, frames));
        EXPECT_EQ(d->GetSize(), 0u);
        EXPECT_TRUE(ReadAll(*d, 100).empty());
    }
    {
        // An interleave whose block size would wrap 32 bits.
        auto d = Decoder(fixture::MakeSShd(44100, 2, 38347923u * 16, frames));
        // 38347923 frames x 56 bytes x 2 channels is 4294967376, which is 80 past 2^32. In 32 bits
        // the block would look like 80 bytes and be far too small for what is decoded into it.
        const auto out = ReadAll(*d, 4096);
        // The size counts the frames the file holds, 280 bytes, while reading yields 560 because
        // the silent channel is written out too. A reader must go by the byte count from Read(),
        // not by GetSize().
        EXPECT_EQ(d->GetSize(), 5u * 56);
        EXPECT_EQ(out.size(), 2u * 5 * 56);  // channel 0 has the five frames, channel 1 none
        const auto s = Samples(out);
        for (size_t i = 1; i < s.size(); i += 2) EXPECT_EQ(s[i], 0);
    }
    {
        // Data that ends inside a block: the missing frames are silence.
        auto d = Decoder(fixture::MakeSShd(44100, 1, 16 * 4, frames));
        const auto s = Samples(ReadAll(*d, 4096));
        ASSERT_EQ(s.size(), 8u * 28);
        // Two blocks of four frames are put out for five frames of data: sample 112 begins the
        // last real frame, and silence runs from sample 140 to 223.
        EXPECT_NE(s[4 * 28], 0);
        for (size_t i = 5 * 28; i < s.size(); ++i) EXPECT_EQ(s[i], 0);
    }
}

TEST(OggDecoder, DecodesAToneInAnyRequestSizes) {
    const auto tone = fixture::Sine(441, 22050, 22050, 2, 10000);
    const auto file = fixture::EncodeOgg(tone, 2, 22050);
    ASSERT_GT(file.size(), 100u);
    auto d = Decoder(file);
    ASSERT_TRUE(dynamic_cast<COggDecoder*>(d.get()));
    const WAVEFORMATEX* f = d->GetFormat();
    EXPECT_EQ(f->nChannels, 2);
    EXPECT_EQ(f->nSamplesPerSec, 22050u);
    EXPECT_EQ(f->wBitsPerSample, 16);
    EXPECT_EQ(f->nBlockAlign, 4);
    EXPECT_EQ(f->nAvgBytesPerSec, 88200u);
    EXPECT_EQ(d->GetSize(), 22050u * 4);
    const auto whole = ReadAll(*d, 1 << 20);
    EXPECT_EQ(whole.size(), d->GetSize());
    // Smaller requests than one library piece leave the surplus for the next.
    for (uint32_t chunk : {1u, 100u, 4095u, 5000u}) {
        ASSERT_EQ(d->Rewind(), S_OK);
        EXPECT_EQ(ReadAll(*d, chunk), whole) << chunk;
    }
    // The pitch survives: 441 Hz over one second is 882 zero crossings.
    const auto s = Samples(whole);
    int crossings = 0;
    // Stepping by two stays on the left channel, and a change of sign in either direction counts.
    // The coding is lossy, so the total is compared with a tolerance.
    for (size_t i = 2; i < s.size(); i += 2) crossings += (s[i - 2] < 0) != (s[i] < 0);
    EXPECT_NEAR(crossings, 882, 4);
}

TEST(OggDecoder, AFileThatFailsAtOnceIsEmpty) {
    auto file = fixture::EncodeOgg(fixture::Sine(441, 22050, 2205, 1, 10000), 1, 22050);
    file.resize(60);  // cut inside the headers
    auto d = Decoder(file);
    EXPECT_EQ(d->GetSize(), 0u);
    uint8_t buf[64];
    uint32_t n = 5;
    // S_FALSE is a success code, so Failed() does not catch it; the wave decoder without a format
    // returns a failing code instead.
    EXPECT_EQ(d->Read(buf, 64, &n), S_FALSE);
    EXPECT_EQ(d->Rewind(), S_FALSE);
    // Audio pages damaged after intact headers: the sound ends early, no hang.
    auto damaged = fixture::EncodeOgg(fixture::Sine(441, 22050, 22050, 1, 10000), 1, 22050);
    // The filler is computed from the index, so the damage is the same on every run.
    for (size_t i = damaged.size() / 3; i < damaged.size(); ++i) damaged[i] = static_cast<uint8_t>(i * 7);
    auto e = Decoder(damaged);
    const auto out = ReadAll(*e, 4096);
    EXPECT_LT(out.size(), 22050u * 2);
}

TEST(SoundDecoders, ReadTheStoredBytesOfAMemberOrALooseFile) {
    TempGameFolder game;
    const auto pcm = fixture::PcmBytes(fixture::Sine(440, 11025, 300, 1, 9000), 8);
    const auto wave = fixture::MakeWave(1, 11025, 8, pcm);
    game.Write("se/loose.wav", wave);
    CArcWriter arc;
    // Stored in upper case and opened below in lower case: member names match without regard to
    // case, as the loose file's name does.
    ASSERT_TRUE(arc.Add("SE\\PACKED.WAV", wave));
    ASSERT_TRUE(arc.WriteHostFile(game.Host("sound.dat")));
    // The archive must be on disk before it is mounted. Its members then appear under the mount
    // name, so "sound\" comes before the member's own path.
    ASSERT_TRUE(GetArcFileSystem()->Mount("sound.dat", "sound"));
    for (const char* path : {"se\\loose.wav", "SE\\LOOSE.WAV", "sound\\se\\packed.wav"}) {
        auto d = CreateSoundDecoder(path);
        ASSERT_TRUE(d) << path;
        EXPECT_EQ(d->GetSize(), pcm.size()) << path;
        EXPECT_EQ(ReadAll(*d, 4096), pcm) << path;
    }
    // A missing file gives no decoder at all, unlike an undecodable one, so callers have to check
    // the pointer first and the size after it.
    EXPECT_FALSE(CreateSoundDecoder("se\\missing.wav"));
    // An existing file that nothing decodes still gives a decoder, of size 0.
    game.Write("se/text.wav", std::string("not a sound"));
    auto d = CreateSoundDecoder("se\\text.wav");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetSize(), 0u);
}
