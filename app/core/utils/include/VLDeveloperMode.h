#pragma once

// The process-wide developer mode: off in normal use. The program switches
// it on at start-up when the user value "Debug/DeveloperMode" is true; it
// shows the tools' developer controls (loading and saving a tool's default
// brush set) and lets any brush preset be deleted.
class VLDeveloperMode
{
public:
    VLDeveloperMode() = delete;

    static bool IsOn();
    static void SetOn(bool on);

    // The user value the program reads at start-up.
    static const char* const kUserValueKey;
};
