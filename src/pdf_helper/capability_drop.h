#pragma once

#include <QString>

// Gives up every capability the process holds, for the rest of its run: the effective,
// permitted and inheritable sets, the ambient set, and the bounding set where the process may
// change it (it holds CAP_SETPCAP, as a process run by root does). Without CAP_SETPCAP the
// bounding set stays as it is, and matters no more: it only bounds what a program started
// later could gain, and the helper starts none and can gain nothing (PR_SET_NO_NEW_PRIVS).
// Linux only; elsewhere it does nothing and returns true.
//
// Returns false, with the reason in `error`, when a set could not be cleared.
bool dropAllCapabilities(QString* error);
