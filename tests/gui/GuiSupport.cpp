/*
 * Turns a JUCE key press into an X keysym name plus modifier keysym names and hands them to
 * x11::fakeKey with the native handle of the component's peer. sendRealKey only sends the key,
 * while pressRealKey then pumps the loop so the events come back. A component without a peer, or a
 * key with no name, gives false before anything is sent.
 */
#include "GuiSupport.h"

namespace zt
{
namespace x11
{
    bool fakeKey (unsigned long window, const std::string& keysymName, const std::vector<std::string>& modifierNames);
}

namespace
{
    std::string keysymName (const juce::KeyPress& k)
    {
        // Named keys come first; any other key code falls through to the letter-or-digit case.
        const std::pair<int, const char*> named[] = {
            { juce::KeyPress::returnKey, "Return" }, { juce::KeyPress::escapeKey, "Escape" }, { juce::KeyPress::backspaceKey, "BackSpace" }, { juce::KeyPress::deleteKey, "Delete" }, { juce::KeyPress::tabKey, "Tab" }, { juce::KeyPress::spaceKey, "space" }, { juce::KeyPress::leftKey, "Left" }, { juce::KeyPress::rightKey, "Right" }, { juce::KeyPress::upKey, "Up" }, { juce::KeyPress::downKey, "Down" }, { juce::KeyPress::homeKey, "Home" }, { juce::KeyPress::endKey, "End" }, { juce::KeyPress::pageUpKey, "Prior" }, { juce::KeyPress::pageDownKey, "Next" }
        };

        for (auto& [code, name] : named)
            if (k.getKeyCode() == code)
                return name;

        auto c = k.getKeyCode();

        // Letters go lowercased, e.g. 'Z' becomes "z"; shift travels as a modifier, not in the
        // name.
        if (juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) c))
            return std::string (1, (char) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) c));

        return {};
    }
} // namespace

bool sendRealKey (juce::Component& c, const juce::KeyPress& k)
{
    auto* peer = c.getPeer();

    if (peer == nullptr)
        return false;

    std::vector<std::string> modifiers;
    auto mods = k.getModifiers();

    // Command and Ctrl both become Control_L, so a command shortcut is typed as Ctrl on X.
    if (mods.isCtrlDown() || mods.isCommandDown())
        modifiers.push_back ("Control_L");
    if (mods.isShiftDown())
        modifiers.push_back ("Shift_L");
    if (mods.isAltDown())
        modifiers.push_back ("Alt_L");

    auto name = keysymName (k);

    // An empty name short-circuits, so fakeKey is never called for an unnamed key.
    return ! name.empty() && x11::fakeKey ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), name, modifiers);
}

bool pressRealKey (juce::Component& c, const juce::KeyPress& k)
{
    if (! sendRealKey (c, k))
        return false;

    // The server has sent the focus and key events; let the loop read and deliver them.
    pump (30);
    return true;
}
} // namespace zt
