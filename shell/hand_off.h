// How the mirror's change reader reaches the main thread: each batch of work
// runs there through a queued invocation while the reader waits for it. At
// shut-down the gate closes first, so a reader that is waiting is released
// instead of blocking the main thread that is about to stop it.
#pragma once

class THVTSOAPProxy;

#include <functional>

// The hand-off itself: runs work on the main thread and returns after it ran
// (or when the gate closed).
void MirrorHandOff(const std::function<void()>& work);
// Installs the hand-off and the "interrupted" notice on the mirror.
void InstallMirrorHandOff(THVTSOAPProxy& proxy);
// Closes the gate: pending and later work is dropped, waiting readers return.
void CloseMirrorHandOff();
void ReopenMirrorHandOff(); // tests
