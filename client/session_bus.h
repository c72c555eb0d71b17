#pragma once
// Finding the session bus without forking. With no address in the
// environment, GLib and libdbus (under GTK's accessibility bridge) look at
// the bus's standard place, $XDG_RUNTIME_DIR/bus, and then fork the process
// to run dbus-launch. Where dbus-launch is not installed that can only fail,
// and each fork of a process holding the engine costs milliseconds before the
// first frame. With the standard place named as the address a library stops
// there, with the same outcome: no bus now, and the bus if one is started
// there later.

#include <string>
#include <string_view>

struct SessionBusSearch {
    bool addressGiven = false;             // DBUS_SESSION_BUS_ADDRESS is set and not empty
    bool standardSocketExists = false;     // $XDG_RUNTIME_DIR/bus is there
    bool autolaunchProgramFound = false;   // dbus-launch could run
};

// The address to put in DBUS_SESSION_BUS_ADDRESS, or "" to leave the
// environment as it is: only when the search would end in a dbus-launch that
// cannot run, and there is a runtime folder to name.
std::string sessionBusAddressToSet(const SessionBusSearch& search, std::string_view runtimeFolder);

// "unix:path=" and the socket's path with the bytes a D-Bus address may not
// hold as they are written %XX.
std::string unixBusAddress(std::string_view socketPath);
