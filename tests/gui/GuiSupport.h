#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <vector>

/*
    Helpers of the editor's tests.

    Drawing: looks and components painted into images, checked at fill pixels; text is checked
    through the glyphs the renderer was asked to draw (colour, font, position), never through glyph
    pixels, which differ from one font renderer to another.

    Windows: a component shown on the (virtual) desktop with a real peer, driven by mouse and key
    events handed to that peer, with the message loop pumped for timers, notifications and slides.
*/
namespace zt
{
/** Names many test files use: button states, the empty colour and modifier keys. */
namespace names
{
    constexpr auto normal = juce::Button::buttonNormal;
    constexpr auto over = juce::Button::buttonOver;
    constexpr auto down = juce::Button::buttonDown;
    inline const juce::Colour none = juce::Colours::transparentBlack;
    inline const juce::ModifierKeys ctrl (juce::ModifierKeys::commandModifier);
    inline const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
} // namespace names

//==============================================================================
/** Paints f into a new transparent ARGB image of the given size. */
inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& f)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    f (g);
    return image;
}

/** The component and its children painted into a new transparent ARGB image of its size, at
        scale 1, whether or not it is on the desktop. */
inline juce::Image snapshot (juce::Component& c)
{
    return render (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paintEntireComponent (g, true); });
}

inline juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

/** True when every channel, alpha included, differs by at most tolerance. */
inline bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 1)
{
    auto near = [tolerance] (juce::uint8 p, juce::uint8 q) { return std::abs ((int) p - (int) q) <= tolerance; };
    return near (a.getAlpha(), b.getAlpha()) && near (a.getRed(), b.getRed())
        && near (a.getGreen(), b.getGreen()) && near (a.getBlue(), b.getBlue());
}

/** EXPECT_TRUE (zt::pixelIs (image, x, y, colour)) reports the colour found on failure. */
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 1)
{
    auto found = pixel (image, x, y);

    if (sameColour (found, expected, tolerance))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << found.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}

/** The most frequent fully opaque colour in the area (transparent black when none is): the
        fill of an icon or a shape, whatever its antialiased edges. */
inline juce::Colour dominantOpaqueColour (const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (auto c = image.getPixelAt (x, y); c.getAlpha() == 255)
                ++counts[c.getARGB()];

    juce::uint32 best = 0;
    int bestCount = 0;

    for (auto& [argb, count] : counts)
        if (count > bestCount)
            std::tie (best, bestCount) = std::tie (argb, count);

    return juce::Colour (best);
}

/** How many pixels of the area have this colour (within the tolerance). */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 1)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += sameColour (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;

    return count;
}

//==============================================================================
/** One glyph the renderer was asked to draw, with the fill and the font current at that time. */
struct DrawnGlyph
{
    int glyph;
    juce::Colour colour;
    juce::Font font;
    juce::Point<float> position; // in the coordinates of the image drawn into
};

/** The software renderer, keeping a record of every glyph it draws. */
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& image)
        : juce::LowLevelGraphicsSoftwareRenderer (image)
    {}

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        auto onImage = stack->transform.getTransformWith (t);
        glyphs.push_back ({ glyph, stack->fillType.colour.withMultipliedAlpha (stack->fillType.getOpacity()), stack->font, { onImage.getTranslationX(), onImage.getTranslationY() } });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

    std::vector<DrawnGlyph> glyphs;
};

/** The glyphs drawn by f on a surface of the given size. */
inline std::vector<DrawnGlyph> recordGlyphs (int width, int height, const std::function<void (juce::Graphics&)>& f)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        f (g);
    }
    return recorder.glyphs;
}

/** The glyphs drawn while the component and its children paint. */
inline std::vector<DrawnGlyph> recordGlyphs (juce::Component& c)
{
    return recordGlyphs (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paintEntireComponent (g, true); });
}

/** The one colour of all the glyphs (transparent black when there are none, and a failure when
        they differ). */
inline juce::Colour textColour (const std::vector<DrawnGlyph>& glyphs)
{
    if (glyphs.empty())
        return {};

    for (auto& g : glyphs)
        EXPECT_EQ (g.colour, glyphs.front().colour);

    return glyphs.front().colour;
}

//==============================================================================
/** How a button is shown: size, toggle state, mouse state and enablement. */
struct ButtonPose
{
    int width = 80, height = 30;
    bool on = false;
    juce::Button::ButtonState state = juce::Button::buttonNormal;
    bool enabled = true;
};

/** Puts the button in the pose with the look attached (until it is taken off again). */
inline void pose (juce::Button& b, juce::LookAndFeel& look, const ButtonPose& p)
{
    b.setLookAndFeel (&look);
    b.setSize (p.width, p.height);
    b.setEnabled (p.enabled);
    b.setToggleState (p.on, juce::dontSendNotification);
    b.setState (p.state);
}

/** The button drawn with the look in the pose. */
inline juce::Image drawButton (juce::Button& b, juce::LookAndFeel& look, const ButtonPose& p)
{
    pose (b, look, p);
    auto image = snapshot (b);
    b.setLookAndFeel (nullptr);
    return image;
}

/** The glyphs of the button drawn with the look in the pose. */
inline std::vector<DrawnGlyph> buttonGlyphs (juce::Button& b, juce::LookAndFeel& look, const ButtonPose& p)
{
    pose (b, look, p);
    auto glyphs = recordGlyphs (b);
    b.setLookAndFeel (nullptr);
    return glyphs;
}

inline const char* stateName (juce::Button::ButtonState s)
{
    return s == juce::Button::buttonDown ? "down" : s == juce::Button::buttonOver ? "over"
                                                                                  : "normal";
}

//==============================================================================
/** Runs the message loop for about ms milliseconds: timers, posted messages, repaints. */
inline void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs the message loop until done() or the timeout; returns done(). */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 2000)
{
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done() && juce::Time::getMillisecondCounter() < end)
        pump (5);

    return done();
}

//==============================================================================
/**
        Shows a component in a real desktop window (its own peer) for as long as this lives. The
        component keeps its size when bounds are not given. Events reach it through the peer, as
        the window system would deliver them.
    */
class Window
{
public:
    explicit Window (juce::Component& c, juce::Rectangle<int> bounds = {}, int styleFlags = 0)
        : component (c)
    {
        if (! bounds.isEmpty())
            component.setBounds (bounds);

        component.addToDesktop (styleFlags);
        component.setVisible (true);
        component.toFront (true);
        pumpUntil ([this] { return component.isShowing(); }, 1000);
    }

    ~Window()
    {
        if (component.isOnDesktop())
            component.removeFromDesktop();
    }

    juce::ComponentPeer& peer() const
    {
        auto* p = component.getPeer();
        jassert (p != nullptr);
        return *p;
    }

    juce::Component& component;

    JUCE_DECLARE_NON_COPYABLE (Window)
};

//==============================================================================
/**
        Mouse events handed to the peer of the window that shows target, at positions in target's
        own coordinates: the framework finds the component under the pointer, sends enter and exit,
        detects double-clicks and drags, as for a real pointer. A press uses the left button unless
        the modifiers name another one.
    */
class Mouse
{
public:
    explicit Mouse (juce::Component& t)
        : target (t)
    {}

    void move (juce::Point<int> p, juce::ModifierKeys mods = {}) { send (p, withoutButtons (mods)); }
    void press (juce::Point<int> p, juce::ModifierKeys mods = {}) { send (p, withButton (mods)); }
    void drag (juce::Point<int> p, juce::ModifierKeys mods = {}) { send (p, withButton (mods)); }
    void release (juce::Point<int> p, juce::ModifierKeys mods = {}) { send (p, withoutButtons (mods)); }

    void click (juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        move (p, mods);
        press (p, mods);
        release (p, mods);
    }

    /** Press at from, drag in steps to to, release there. */
    void dragAndRelease (juce::Point<int> from, juce::Point<int> to, int steps = 4, juce::ModifierKeys mods = {})
    {
        move (from, mods);
        press (from, mods);

        for (int i = 1; i <= steps; ++i)
            drag (from + (to - from) * i / steps, mods);

        release (to, mods);
    }

    void wheel (juce::Point<int> p, float deltaY, float deltaX = 0.0f)
    {
        juce::MouseWheelDetails details;
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inPeer (p), now(), details);
    }

    juce::Component& target;

private:
    static constexpr int buttons = juce::ModifierKeys::allMouseButtonModifiers;

    static juce::ModifierKeys withButton (juce::ModifierKeys m)
    {
        return m.isAnyMouseButtonDown() ? m : m.withFlags (juce::ModifierKeys::leftButtonModifier);
    }

    static juce::ModifierKeys withoutButtons (juce::ModifierKeys m) { return m.withoutFlags (buttons); }

    static juce::int64 now()
    {
        // Events must never go back in time, even when two come within one millisecond.
        static juce::int64 last = 0;
        last = juce::jmax (last + 1, juce::Time::currentTimeMillis());
        return last;
    }

    juce::ComponentPeer& peer() const
    {
        auto* p = target.getPeer();
        jassert (p != nullptr); // the target must be inside a zt::Window
        return *p;
    }

    juce::Point<float> inPeer (juce::Point<int> p) const
    {
        return peer().globalToLocal (target.localPointToGlobal (p.toFloat()));
    }

    void send (juce::Point<int> p, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer (p), mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now());
    }
};

//==============================================================================
/** A key press handed to the peer of the window that shows c: it goes to the component with
        the keyboard focus in that window (c itself is given the focus first when it wants it), then
        up its parents and key listeners. Returns whether a component used it. Button shortcuts are
        not reached this way: they test the real key state, see pressRealKey. */
inline bool key (juce::Component& c, const juce::KeyPress& k)
{
    auto* peer = c.getPeer();
    jassert (peer != nullptr);

    if (c.getWantsKeyboardFocus() && ! c.hasKeyboardFocus (false))
        c.grabKeyboardFocus();

    juce::ModifierKeys::currentModifiers = k.getModifiers();
    auto used = peer->handleKeyPress (k);
    juce::ModifierKeys::currentModifiers = {};
    return used;
}

/**
        A key pressed and released on the X server itself (XTEST), with its modifiers held, while
        the window of c has the input focus; then the loop is pumped until the events came back.
        Reaches everything a real keyboard reaches, button shortcuts included (they read the key
        state the window system keeps). keyCode is a juce::KeyPress key code.
    */
bool pressRealKey (juce::Component& c, const juce::KeyPress& k);

/** As pressRealKey, without running the loop: the events wait on the connection, as keys typed
        while the program is busy do. */
bool sendRealKey (juce::Component& c, const juce::KeyPress& k);
} // namespace zt
