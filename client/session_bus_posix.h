#pragma once
// GTK's start without a fork for dbus-launch: where no session bus can be
// found but by running dbus-launch, and dbus-launch is not installed, the
// bus's standard place is named as the address while GTK starts, then the
// environment is as it was (client/session_bus.h says why).

// True when the address was set and must be taken back.
bool nameSessionBusPlaceForGtkStart();
void takeBackSessionBusPlace();
