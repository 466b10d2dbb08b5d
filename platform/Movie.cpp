// The process-wide movie service and the one used until a backend is set.
#include "platform/Movie.h"

#include <atomic>

namespace plat {
namespace {

class NoMoviePlayer : public IMoviePlayer {
public:
    bool Available() const override { return false; }
    std::unique_ptr<IMovie> Open(const std::string&) override { return nullptr; }
};

NoMoviePlayer g_noMovies;
std::atomic<IMoviePlayer*> g_player{nullptr};

}  // namespace

IMoviePlayer& GetMoviePlayer() {
    IMoviePlayer* player = g_player.load();
    return player ? *player : g_noMovies;
}

void SetMoviePlayer(IMoviePlayer* player) { g_player.store(player); }

}  // namespace plat
