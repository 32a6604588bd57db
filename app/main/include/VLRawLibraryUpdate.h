#pragma once

// The RAW library step of Help > "Check for update" and where the full build
// of the RAW library is offered from.
//
// Decisions recorded here:
// - The download location is the deployment setting "Services/RawLibraryUrl"
//   of the application values, empty in our own build; the connection test of
//   the updater looks up that location's host.
// - Beside the package the location offers "crudolib_linux_version.txt", the
//   version of its full build as "major.minor.patch". An installed full build
//   is offered the package only when that version is newer; a basic build is
//   always offered it.

class VLRawLibraryUpdate
{
public:
    VLRawLibraryUpdate() = delete;

    // Hands the deployment's download location to the RAW library's info.
    static void ApplyLocation();
    // Runs the step when a download location is set; false when it is not.
    static bool CheckFromMenu();
};
