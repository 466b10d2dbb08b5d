#include "platform/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/InputTranslator.h"
#include "platform/InstanceLock.h"
#include "platform/Letterbox.h"
#include "platform/MessageQueue.h"
#include "platform/TextCodec.h"

namespace plat {

namespace {

const char* U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

uint32_t VirtualKey(SDL_Keycode sym, SDL_Scancode scan) {
    if (sym >= SDLK_a && sym <= SDLK_z) return 0x41 + static_cast<uint32_t>(sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return 0x30 + static_cast<uint32_t>(sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + static_cast<uint32_t>(sym - SDLK_F1);
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return VK_F1 + 12 + static_cast<uint32_t>(sym - SDLK_F13);
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return 0x61 + static_cast<uint32_t>(sym - SDLK_KP_1);
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_LGUI: return 0x5B;
    case SDLK_RGUI: return 0x5C;
    case SDLK_APPLICATION: return 0x5D;
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_NUMLOCKCLEAR: return 0x90;
    case SDLK_SCROLLLOCK: return 0x91;
    default: break;
    }
    // Punctuation keys by their place on the keyboard, as the original's codes are.
    switch (scan) {
    case SDL_SCANCODE_SEMICOLON: return 0xBA;
    case SDL_SCANCODE_EQUALS: return 0xBB;
    case SDL_SCANCODE_COMMA: return 0xBC;
    case SDL_SCANCODE_MINUS: return 0xBD;
    case SDL_SCANCODE_PERIOD: return 0xBE;
    case SDL_SCANCODE_SLASH: return 0xBF;
    case SDL_SCANCODE_GRAVE: return 0xC0;
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
    case SDL_SCANCODE_BACKSLASH: return 0xDC;
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;
    case SDL_SCANCODE_NONUSBACKSLASH:
    case SDL_SCANCODE_INTERNATIONAL1: return 0xE2;
    case SDL_SCANCODE_INTERNATIONAL3: return 0xDC;
    default: return 0;
    }
}

Modifiers ModsOf(uint16_t mod) {
    Modifiers m;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.alt = (mod & KMOD_ALT) != 0;
    return m;
}

Modifiers CurrentMods() { return ModsOf(static_cast<uint16_t>(SDL_GetModState())); }

class SdlPlatform;

class SdlClock : public IClock {
public:
    uint32_t GetTickCount() override { return static_cast<uint32_t>(SDL_GetTicks64()); }
    void Sleep(uint32_t ms) override { SDL_Delay(ms); }
};

class SdlWindow : public IWindow {
public:
    explicit SdlWindow(SdlPlatform& owner) : m_owner(owner) {}
    ~SdlWindow() override { Destroy(); }

    bool Create(int width, int height, const std::string& titleCp932) override;
    void Destroy() override;
    bool Exists() const override { return m_window != nullptr; }
    void SetTitle(const std::string& titleCp932) override {
        if (m_window) SDL_SetWindowTitle(m_window, codec::Cp932ToUtf8(titleCp932).c_str());
    }
    void Show() override {
        if (!m_window) return;
        SDL_ShowWindow(m_window);
        SDL_RaiseWindow(m_window);
    }
    bool IsMinimized() const override {
        return m_window && (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    }
    bool HasFocus() const override { return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0; }
    void Focus() override {
        if (!m_window) return;
        if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(m_window);
        SDL_RaiseWindow(m_window);
    }
    bool SetFullscreen(bool on) override;
    bool IsFullscreen() const override { return m_fullscreen; }
    void CopyRect(const uint32_t* bits, int width, int height, const Rect& r) override;
    void Flip() override;
    void Invalidate() override;
    VideoDriverInfo GetVideoDriverInfo() const override;
    PresentState TestPresentState() override {
        if (m_lost) {
            m_lost = false;
            return PresentState::Lost;
        }
        return PresentState::Ok;
    }

    // The renderer lost its textures (device or target reset).
    void OnReset();
    // Where the picture lies in the window, in the window coordinates of
    // mouse events (the desktop's size in full screen).
    Letterbox PointerBox() const;
    SDL_Window* Handle() const { return m_window; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    bool MakeTexture();
    // The renderer and its texture, for the scaled full screen.
    bool MakeRenderer();
    void DropRenderer();
    // The window's own surface while the picture is shown at its own size;
    // null when it cannot be had (the renderer then serves).
    SDL_Surface* WindowSurface();

    SdlPlatform& m_owner;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_width = 0, m_height = 0;
    bool m_fullscreen = false;
    bool m_changed = false;  // something was copied since the last Flip
    bool m_lost = false;
    // Surface presentation: the rows copied since the last Flip go out alone;
    // a whole-window update after an expose or a mode change.
    std::vector<SDL_Rect> m_surfaceRects;
    bool m_surfaceWhole = false;
};

class SdlEvents : public IEvents {
public:
    explicit SdlEvents(SdlPlatform& owner) : m_owner(owner) { m_wakeEvent = SDL_RegisterEvents(1); }
    int Pump(IMessageSink& sink, bool wait) override;
    void Post(const Message& msg) override;

    void Queue(const std::vector<Message>& msgs) {
        for (const Message& m : msgs) m_queue.Post(m);
    }
    void RequestPaint() { m_queue.RequestPaint(); }
    void DropInput() {
        SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
        m_queue.DropInput();
    }

private:
    void PollHost();
    void Translate(const SDL_Event& e);

    SdlPlatform& m_owner;
    MessageQueue m_queue;
    uint32_t m_wakeEvent = 0;
};

class SdlCursor : public ICursor {
public:
    explicit SdlCursor(SdlPlatform& owner) : m_owner(owner) {}
    void GetPos(int& x, int& y) override;
    void SetPos(int x, int y) override;
    void SetCapture() override;
    void ReleaseCapture() override;
    bool HasCapture() const override;
    void SetVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

    // The pointer has not moved from where the last warp put it (x, y in
    // window coordinates): the logical position stays exactly what was set,
    // since mapping the window pixel back need not give the same game pixel
    // when the picture is shrunk.
    bool AtWarp(int x, int y) const { return m_warped && x == m_warpX && y == m_warpY; }
    // A motion event: true when it is the echo of the last warp (dropped);
    // any other motion ends the warp's hold on the position.
    bool IsWarpEcho(int x, int y);
    void ForgetWarp() { m_warped = false; }

private:
    SdlPlatform& m_owner;
    bool m_warped = false;
    int m_warpX = 0, m_warpY = 0;  // window coordinates
};

class SdlKeys : public IKeyState {
public:
    bool IsShiftDown() override { return (SDL_GetModState() & KMOD_SHIFT) != 0; }
    bool IsCtrlDown() override { return (SDL_GetModState() & KMOD_CTRL) != 0; }
};

class SdlMessageBox : public IMessageBox {
public:
    explicit SdlMessageBox(SdlPlatform& owner) : m_owner(owner) {}
    int Show(const std::string& textCp932, const std::string& captionCp932, uint32_t type) override;
    bool DrawnByProgram() const override { return true; }

private:
    SdlPlatform& m_owner;
};

class SdlTextInput : public ITextInput {
public:
    explicit SdlTextInput(SdlPlatform& owner) : m_owner(owner) {}
    void Start() override;
    void Stop() override;
    bool IsActive() const override { return m_active; }
    void SetRect(const Rect& r) override {
        m_rect = r;
        if (m_active) ApplyRect();
    }
    std::string Composition() const override { return m_composition; }
    int CompositionCaret() const override { return m_caret; }

    // The input method's events: the composition changed (start = caret in
    // characters), text was committed.
    void OnEditing(const char* utf8, int start);
    void OnText(const char* utf8);

private:
    void ApplyRect();
    void SetComposition(std::string cp932, int caret);

    SdlPlatform& m_owner;
    bool m_active = false;
    Rect m_rect;
    std::string m_composition;
    int m_caret = 0;
};

class SdlUrlOpener : public IUrlOpener {
public:
    bool Open(const std::string& urlCp932) override {
        if (!IsWebAddress(urlCp932)) return false;
        return SDL_OpenURL(codec::Cp932ToUtf8(urlCp932).c_str()) == 0;
    }
};

class SdlPlatform : public IPlatform {
public:
    SdlPlatform() : window(*this), events(*this), cursor(*this), messageBox(*this), textInput(*this) {
        input.SetWindow(&window);
    }
    ~SdlPlatform() override {
        window.Destroy();
        instance.Release();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    }
    IClock& Clock() override { return clock; }
    IWindow& Window() override { return window; }
    IEvents& Events() override { return events; }
    ICursor& Cursor() override { return cursor; }
    IKeyState& Keys() override { return keys; }
    IMessageBox& MessageBox() override { return messageBox; }
    ISingleInstance& SingleInstance() override { return instance; }
    ITextInput& TextInput() override { return textInput; }
    IUrlOpener& Urls() override { return urls; }

    SdlClock clock;
    SdlWindow window;
    SdlEvents events;
    SdlCursor cursor;
    SdlKeys keys;
    SdlMessageBox messageBox;
    SdlTextInput textInput;
    SdlUrlOpener urls;
    InstanceLock instance;
    InputTranslator input{800, 600};
};

// ---- window ----

bool SdlWindow::MakeTexture() {
    if (m_texture) SDL_DestroyTexture(m_texture);
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, m_width, m_height);
    if (!m_texture) return false;
    // The back buffer's alpha byte is not coverage: never blend with it.
    SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
    std::vector<uint32_t> black(static_cast<size_t>(m_width) * m_height, 0xFF000000u);
    SDL_UpdateTexture(m_texture, nullptr, black.data(), m_width * 4);
    return true;
}

bool SdlWindow::MakeRenderer() {
    if (m_renderer) return true;
#if SDL_VERSION_ATLEAST(2, 28, 0)
    // A window has either its surface or a renderer.
    if (SDL_HasWindowSurface(m_window)) SDL_DestroyWindowSurface(m_window);
#endif
    // No vsync: presenting must never wait for the screen, or the loop would
    // miss the start of the next 1/60 s.
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer || !MakeTexture()) {
        std::fprintf(stderr, "renderer: %s\n", SDL_GetError());
        DropRenderer();
        return false;
    }
    return true;
}

void SdlWindow::DropRenderer() {
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    m_texture = nullptr, m_renderer = nullptr;
}

SDL_Surface* SdlWindow::WindowSurface() {
    if (!m_window || m_fullscreen || m_renderer) return nullptr;
    return SDL_GetWindowSurface(m_window);
}

bool SdlWindow::Create(int width, int height, const std::string& titleCp932) {
    Destroy();
    if (width <= 0 || height <= 0) return false;
    m_width = width, m_height = height;
    // The window's surface is the display server's own image (shared memory
    // on X11), updated row by row; without this SDL would put it behind a GL
    // texture, which without a GPU redraws the whole window in software.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Without a GL flag: the GL library and its memory come only with the
    // full screen's renderer.
    m_window = SDL_CreateWindow(codec::Cp932ToUtf8(titleCp932).c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                                SDL_WINDOWPOS_CENTERED_DISPLAY(0), width, height, SDL_WINDOW_HIDDEN);
    if (!m_window) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return false;
    }
    m_fullscreen = false;
    // At its own size the picture goes through the window's surface; where
    // there is none, through the renderer as in full screen.
    if (!WindowSurface() && !MakeRenderer()) {
        Destroy();
        return false;
    }
    m_owner.input.SetClientSize(width, height);
    m_changed = true;
    m_surfaceWhole = true;
    Flip();
    return true;
}

void SdlWindow::Destroy() {
    DropRenderer();
    if (m_window) SDL_DestroyWindow(m_window);
    m_window = nullptr;
    m_surfaceRects.clear();
}

bool SdlWindow::SetFullscreen(bool on) {
    if (!m_window) return false;
    if (on == m_fullscreen) return true;
    // Scaled to the desktop: the renderer.  The mode is changed once it exists.
    if (on && !m_renderer) {
        if (!MakeRenderer()) return false;
        // A GL renderer makes the display server's window anew, which never
        // hears the release of the keys that asked for the switch: they
        // would stay held (and the next Alt+Enter count as a repeat).
        SDL_ResetKeyboard();
    }
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    m_fullscreen = on;
    if (!on) {
        SDL_SetWindowSize(m_window, m_width, m_height);
        SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0));
        // Back at its own size: the window's surface again, if it can be had.
        DropRenderer();
        if (!WindowSurface()) MakeRenderer();
    }
    m_changed = true;
    m_surfaceWhole = true;
    return true;
}

void SdlWindow::CopyRect(const uint32_t* bits, int width, int height, const Rect& r) {
    if (width != m_width || height != m_height) return;
    const int left = std::max(0, r.left), top = std::max(0, r.top);
    const int right = std::min(width, r.right), bottom = std::min(height, r.bottom);
    if (right <= left || bottom <= top) return;
    const SDL_Rect rect{left, top, right - left, bottom - top};
    if (SDL_Surface* surface = WindowSurface()) {
        // A surface of another size (the display server's doing) takes what fits.
        const int w = std::min(right, surface->w) - left, h = std::min(bottom, surface->h) - top;
        if (w <= 0 || h <= 0) return;
        const uint32_t* from = bits + static_cast<size_t>(top) * width + left;
        auto* to = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(top) * surface->pitch +
                   static_cast<size_t>(left) * surface->format->BytesPerPixel;
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, from, width * 4, surface->format->format, to, surface->pitch);
        m_surfaceRects.push_back(SDL_Rect{left, top, w, h});
        m_changed = true;
        return;
    }
    if (!m_texture) return;
    SDL_UpdateTexture(m_texture, &rect, bits + static_cast<size_t>(top) * width + left, width * 4);
    m_changed = true;
}

void SdlWindow::Flip() {
    if (!m_changed) return;
    if (WindowSurface()) {
        m_changed = false;
        if (m_surfaceWhole)
            SDL_UpdateWindowSurface(m_window);
        else if (!m_surfaceRects.empty())
            SDL_UpdateWindowSurfaceRects(m_window, m_surfaceRects.data(), static_cast<int>(m_surfaceRects.size()));
        m_surfaceWhole = false;
        m_surfaceRects.clear();
        return;
    }
    if (!m_renderer) return;
    m_changed = false;
    m_surfaceRects.clear();
    // The picture scaled to fit the output, shape kept; black bars beside it.
    int ow = m_width, oh = m_height;
    SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
    const Letterbox box = Letterbox::Fit(ow, oh, m_width, m_height);
    const SDL_Rect dest{box.dest.left, box.dest.top, box.dest.Width(), box.dest.Height()};
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &dest);
    SDL_RenderPresent(m_renderer);
}

Letterbox SdlWindow::PointerBox() const {
    int w = m_width, h = m_height;
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    return Letterbox::Fit(w, h, m_width, m_height);
}

void SdlWindow::Invalidate() {
    if (!m_window) return;
    m_changed = true;
    m_surfaceWhole = true;
    m_owner.events.RequestPaint();
}

VideoDriverInfo SdlWindow::GetVideoDriverInfo() const {
    VideoDriverInfo info;
    if (const char* name = SDL_GetCurrentVideoDriver()) info.name = name;
    SDL_RendererInfo r;
    if (m_renderer && SDL_GetRendererInfo(m_renderer, &r) == 0 && r.name)
        info.description = r.name;
    else if (m_window && !m_renderer)
        info.description = "window surface";
    const SDL_version v = [] {
        SDL_version linked;
        SDL_GetVersion(&linked);
        return linked;
    }();
    info.version[0] = v.major, info.version[1] = v.minor, info.version[2] = v.patch;
    return info;
}

void SdlWindow::OnReset() {
    if (!m_renderer) return;
    MakeTexture();
    m_lost = true;
    m_changed = true;
}

// ---- events ----

void SdlEvents::Post(const Message& msg) {
    m_queue.Post(msg);
    SDL_Event wake{};
    wake.type = m_wakeEvent;
    SDL_PushEvent(&wake);
}

void SdlEvents::PollHost() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
    if (m_owner.instance.TakeFocusRequest()) m_owner.window.Focus();
}

int SdlEvents::Pump(IMessageSink& sink, bool wait) {
    SdlWindow& window = m_owner.window;
    if (!window.Exists()) {
        m_queue.Clear();
        return 0;
    }
    PollHost();
    while (wait && !m_queue.HasPending() && window.Exists()) {
        SDL_Event e;
        // Wakes at least every 100 ms to hear a later start asking for the focus.
        if (SDL_WaitEventTimeout(&e, 100)) Translate(e);
        PollHost();
    }
    return m_queue.Deliver(sink, [&window] { return window.Exists(); });
}

void SdlEvents::Translate(const SDL_Event& e) {
    InputTranslator& input = m_owner.input;
    std::vector<Message> out;
    switch (e.type) {
    case SDL_QUIT: m_queue.Post({WM_CLOSE, 0, 0}); break;
    case SDL_WINDOWEVENT: {
        const int w = m_owner.window.Width(), h = m_owner.window.Height();
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: m_queue.Post({WM_CLOSE, 0, 0}); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:  // full screen on or off: the picture's place moved
            // Show the last picture at once; the paint that follows brings it up to date.
            m_owner.window.Invalidate();
            m_owner.window.Flip();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: input.FocusGained(out); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            SDL_CaptureMouse(SDL_FALSE);
            input.FocusLost(out);
            break;
        case SDL_WINDOWEVENT_MINIMIZED: out.push_back({WM_SIZE, SIZE_MINIMIZED, 0}); break;
        case SDL_WINDOWEVENT_HIDDEN: out.push_back({WM_SIZE, SIZE_MAXHIDE, 0}); break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: out.push_back({WM_SIZE, SIZE_RESTORED, MakeLParam(w, h)}); break;
        case SDL_WINDOWEVENT_LEAVE: {
            // Where the pointer went, in game pixels (outside the client area).
            int sx, sy, wx, wy, x, y;
            SDL_GetGlobalMouseState(&sx, &sy);
            SDL_GetWindowPosition(m_owner.window.Handle(), &wx, &wy);
            m_owner.window.PointerBox().ToGame(sx - wx, sy - wy, x, y);
            m_owner.cursor.ForgetWarp();
            if (!input.HasCapture()) input.Left(x, y);
            break;
        }
        default: break;
        }
        break;
    }
    case SDL_MOUSEMOTION: {
        if (m_owner.cursor.IsWarpEcho(e.motion.x, e.motion.y)) break;
        int x, y;
        m_owner.window.PointerBox().ToGame(e.motion.x, e.motion.y, x, y);
        input.Motion(x, y, CurrentMods(), out);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MouseButton b;
        if (e.button.button == SDL_BUTTON_LEFT)
            b = MouseButton::Left;
        else if (e.button.button == SDL_BUTTON_RIGHT)
            b = MouseButton::Right;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
            b = MouseButton::Middle;
        else
            break;
        int x, y;
        if (m_owner.cursor.AtWarp(e.button.x, e.button.y))
            input.GetPos(x, y);
        else
            m_owner.window.PointerBox().ToGame(e.button.x, e.button.y, x, y);
        input.Button(b, e.type == SDL_MOUSEBUTTONDOWN, x, y, CurrentMods(), out);
        break;
    }
    case SDL_MOUSEWHEEL: {
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        input.Wheel(notches, CurrentMods(), out);
        break;
    }
    case SDL_KEYDOWN: {
        KeyPress key;
        key.vk = VirtualKey(e.key.keysym.sym, e.key.keysym.scancode);
        key.repeat = e.key.repeat != 0;
        key.mods = ModsOf(e.key.keysym.mod);
        input.Key(key, out);
        break;
    }
    case SDL_TEXTEDITING: m_owner.textInput.OnEditing(e.edit.text, e.edit.start); break;
    case SDL_TEXTEDITING_EXT:
        m_owner.textInput.OnEditing(e.editExt.text, e.editExt.start);
        SDL_free(e.editExt.text);
        break;
    case SDL_TEXTINPUT: m_owner.textInput.OnText(e.text.text); break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: m_owner.window.OnReset(); break;
    default: break;
    }
    Queue(out);
}

// ---- cursor ----

void SdlCursor::GetPos(int& x, int& y) { m_owner.input.GetPos(x, y); }

void SdlCursor::SetPos(int x, int y) {
    std::vector<Message> out;
    m_owner.input.Warp(x, y, CurrentMods(), out);
    m_owner.events.Queue(out);
    SdlWindow& window = m_owner.window;
    if (!window.Exists()) return;
    // The OS pointer goes to the window pixel at the game pixel's centre.
    int wx, wy;
    window.PointerBox().ToSurface(x, y, wx, wy);
    SDL_WarpMouseInWindow(window.Handle(), wx, wy);
    m_warped = true;
    m_warpX = wx, m_warpY = wy;
}

bool SdlCursor::IsWarpEcho(int x, int y) {
    if (AtWarp(x, y)) return true;
    m_warped = false;
    return false;
}

void SdlCursor::SetCapture() {
    SDL_CaptureMouse(SDL_TRUE);
    m_owner.input.SetCapture(true);
}

void SdlCursor::ReleaseCapture() {
    SDL_CaptureMouse(SDL_FALSE);
    m_owner.input.SetCapture(false);
}

bool SdlCursor::HasCapture() const { return m_owner.input.HasCapture(); }

// ---- text input ----

void SdlTextInput::Start() {
    if (m_active) return;
    m_active = true;
    m_owner.input.SetTextInput(true);
    SDL_StartTextInput();
    ApplyRect();
}

void SdlTextInput::Stop() {
    SDL_StopTextInput();
    m_owner.input.SetTextInput(false);
    m_active = false;
    m_composition.clear();
    m_caret = 0;
}

void SdlTextInput::ApplyRect() {
    const Letterbox box = m_owner.window.PointerBox();
    int l, t, r, b;
    box.ToSurface(m_rect.left, m_rect.top, l, t);
    box.ToSurface(m_rect.right, m_rect.bottom, r, b);
    SDL_Rect rect{l, t, std::max(1, r - l), std::max(1, b - t)};
    SDL_SetTextInputRect(&rect);
}

void SdlTextInput::SetComposition(std::string cp932, int caret) {
    if (cp932 == m_composition && caret == m_caret) return;
    m_composition = std::move(cp932);
    m_caret = caret;
    m_owner.events.Queue({{WM_IME_COMPOSITION, 0, 0}});
}

void SdlTextInput::OnEditing(const char* utf8, int start) {
    if (!m_active || !utf8) return;
    // The caret comes in characters: its byte offset is that of the CP932
    // form of the characters before it.
    const std::string text(utf8);
    size_t at = 0;
    for (int n = 0; n < start && at < text.size(); ++n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    const std::string before = codec::Utf8ToCp932(std::string_view(text).substr(0, at));
    SetComposition(codec::Utf8ToCp932(text), static_cast<int>(before.size()));
}

void SdlTextInput::OnText(const char* utf8) {
    if (!m_active || !utf8) return;
    SetComposition({}, 0);
    std::vector<Message> out;
    for (unsigned char c : codec::Utf8ToCp932(utf8)) out.push_back({WM_CHAR, c, 1});
    m_owner.events.Queue(out);
}

// ---- message box ----

int SdlMessageBox::Show(const std::string& textCp932, const std::string& captionCp932, uint32_t type) {
    const std::string text = codec::Cp932ToUtf8(textCp932), caption = codec::Cp932ToUtf8(captionCp932);
    const bool yesNo = type == MB_YESNO;
    const SDL_MessageBoxButtonData okButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"}};
    const SDL_MessageBoxButtonData yesNoButtons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, U8(u8"はい")},
                                                     {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, U8(u8"いいえ")}};
    SDL_MessageBoxData data{};
    data.flags = yesNo ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_ERROR;
    data.window = m_owner.window.Handle();
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = yesNo ? 2 : 1;
    data.buttons = yesNo ? yesNoButtons : okButtons;
    int answer = -1;
    if (SDL_ShowMessageBox(&data, &answer) != 0 || answer < 0) {
        // No box can be shown (no display): say it on stderr and take the default.
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        answer = yesNo ? IDYES : IDOK;
    }
    // Clicks and keys made while the box was up are not replayed afterwards.
    m_owner.events.DropInput();
    return answer;
}

}  // namespace

std::unique_ptr<IPlatform> CreateSdlPlatform() {
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return nullptr;
    }
    // Text input is off until a word entry or an edit field asks for it.
    SDL_StopTextInput();
    // Compositions of any length arrive whole.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    return std::make_unique<SdlPlatform>();
}

uint32_t VirtualKeyForKeyName(const char* name) {
    const SDL_Keycode sym = SDL_GetKeyFromName(name);
    return sym == SDLK_UNKNOWN ? 0 : VirtualKey(sym, SDL_GetScancodeFromKey(sym));
}

}  // namespace plat
