#pragma once

#include <QList>

// Closes every descriptor of the process but those in `handedOver`: whatever the program was
// started with (a shell's or a file manager's descriptors, a terminal) that it did not hand
// the helper on purpose. Standard input and output, unless handed over, are left open on
// /dev/null for reading only, so that their numbers are never taken by another file: reading
// them ends at once and writing to them fails (EBADF). The helper calls it first thing, before
// any library opens descriptors of its own.
void closeDescriptorsNotHandedOver(const QList<int>& handedOver);

// The descriptors the process holds, in ascending order.
QList<int> openDescriptors();
