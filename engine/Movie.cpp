// Movie playback: the movie mode takes the movie service, the movie command
// opens a file of the game folder and plays it in our own window, and the
// movie's end comes back as the movie notice, which ends the mode.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Engine.h"
#include "media/HostPath.h"
#include "media/Log.h"
#include "media/Paths.h"
#include "platform/Letterbox.h"

namespace {

constexpr uint32_t WM_MOVIE_NOTIFY = plat::WM_APP + 1;
constexpr uint32_t kMovieBlack = 0xFF000000u;

// Movie names are files of the game folder; anything with a colon (a URL, a
// protocol or a drive) is not one and never reaches the decoder.
bool IsGameFileName(const std::string& file) { return !file.empty() && file.find(':') == std::string::npos; }

}  // namespace

bool CEngine::OpenMovie() {
    CloseMovie();
    if (!plat::GetMoviePlayer().Available()) {
        WriteLog("Movies cannot be played: no movie service.\n");
        CloseMovie();
        return false;
    }
    m_bMovieOpen = true;
    return true;
}

void CEngine::CloseMovie() {
    if (m_pMovie) m_pMovie->Stop();
    m_pMovie.reset();
    m_bMovieOpen = false;
    m_bMovieEndPosted = false;
    m_movieFrame.clear();
    m_movieFrame.shrink_to_fit();
}

int32_t CEngine::MovieVolume(int vol0) {
    if (vol0 <= 0) return plat::AUDIO_VOLUME_MIN;
    if (vol0 >= 256) return plat::AUDIO_VOLUME_MAX;
    const double db = std::trunc(1000.0 * std::log(vol0 / 256.0));
    return static_cast<int32_t>(std::max(db, static_cast<double>(plat::AUDIO_VOLUME_MIN)));
}

void CEngine::PlayMovie(const std::string& file) {
    // Console movie files are not played, and the mode stays.
    if (GetFileExtension(file) == "PSS") return;
    SetMode(MODE_MOVIE);
    // Without a movie service, or when the file does not play, nothing is
    // shown or heard and the movie mode lasts until the player's decision.
    if (!m_bMovieOpen) return;
    // The name is relative to the game folder whatever the base folder is.
    std::string hostPath;
    if (!IsGameFileName(file)) {
        WriteLog("Movie refused (not a file of the game folder): %s\n", file.c_str());
        return;
    }
    if (!hostpath::IsFile(file) || !hostpath::MapExisting(file, hostPath)) {
        WriteLog("Movie not found: %s\n", file.c_str());
        return;
    }
    m_pMovie = plat::GetMoviePlayer().Open(hostPath);
    if (!m_pMovie) {
        WriteLog("Movie cannot be played: %s\n", file.c_str());
        return;
    }
    // The movie covers the whole window: black wherever its picture is not.
    if (uint32_t* back = GetBackBuffer()) {
        std::fill(back, back + static_cast<size_t>(g_nScreenWidth) * static_cast<size_t>(g_nScreenHeight), kMovieBlack);
        MarkDirty(RECT{0, 0, g_nScreenWidth, g_nScreenHeight});
    }
    m_pMovie->Play();
    m_pMovie->SetVolume(MovieVolume(m_nConfig[CONFIG_VOL0]));
}

bool CEngine::PlayOpeningMovie() {
    const std::string name = GetParameter("オープニングムービー", "");
    if (name.empty() || GetFileExtension(name) == "PSS") return false;
    PlayMovie(name);
    return true;
}

void CEngine::StepMovie() {
    if (!m_pMovie) return;
    uint32_t* back = GetBackBuffer();
    const int w = m_pMovie->Width(), h = m_pMovie->Height();
    if (back && w > 0 && h > 0 && g_nScreenWidth > 0 && g_nScreenHeight > 0) {
        const plat::Letterbox fit = plat::Letterbox::Fit(g_nScreenWidth, g_nScreenHeight, w, h);
        const plat::Rect& d = fit.dest;
        const int dw = d.Width(), dh = d.Height();
        if (dw > 0 && dh > 0 && d.left >= 0 && d.top >= 0 && d.right <= g_nScreenWidth && d.bottom <= g_nScreenHeight) {
            m_movieFrame.resize(static_cast<size_t>(dw) * static_cast<size_t>(dh));
            if (m_pMovie->GetFrame(m_movieFrame.data(), dw, dh)) {
                for (int y = 0; y < dh; ++y)
                    std::memcpy(back + static_cast<size_t>(d.top + y) * static_cast<size_t>(g_nScreenWidth) + d.left,
                                m_movieFrame.data() + static_cast<size_t>(y) * static_cast<size_t>(dw),
                                static_cast<size_t>(dw) * sizeof(uint32_t));
                MarkDirty(RECT{d.left, d.top, d.right, d.bottom});
            }
        }
    }
    Present();
    // The end goes out once, as the movie's notice message.
    if (!m_bMovieEndPosted && m_pMovie->IsEnded()) {
        m_bMovieEndPosted = true;
        plat::Get().Events().Post(plat::Message{WM_MOVIE_NOTIFY, 0, 0});
    }
}

void CEngine::HandleMovieEvents() {
    // The only event kept is the end of the movie; it is the player's decision.
    if (m_pMovie && m_bMovieEndPosted && m_pMovie->IsEnded()) Decide();
}
