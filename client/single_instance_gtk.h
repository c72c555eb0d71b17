#pragma once
// One client per profile on Linux: a GApplication on the session bus, named
// after the profile (single_instance.h), claimed before the window and the
// engine exist. A later start on the same profile asks the running client to
// bring its window forward and ends; without a session bus every start runs
// alone, as it would without this.

#include <gtk/gtk.h>

enum class ProfileClaim {
    Run,         // this start is the profile's client (or runs alone, without a bus): go on
    HandedOver,  // the profile's running client was asked to come forward: end with status 0
    NoAnswer,    // the profile's client holds its name but does not answer: end with status 1
};

// Claims the profile that the environment selects (profile.h). Blocks for as
// long as a running client takes to answer; a client that is ending is waited
// for, and then this start claims the profile itself.
ProfileClaim claimProfile();

// The window that a later start brings forward, with that start's timestamp.
void bringForwardOnLaterStarts(GtkWindow* window);
