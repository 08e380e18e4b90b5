// Paints the program's icon for the desktop: a steel plate with a walled vault, its red
// secret and the squad that guards it, drawn afresh (not scaled) at every size.
#pragma once

#include <string>
#include <vector>

#include "image.h"

namespace icons
{
// The square sizes the desktop asks for, smallest first.
const std::vector<int>& Sizes();
// The icon at n x n pixels; below 32 pixels the small details are left out so that the plate,
// the wall and the secret stay readable.
Image Build(int n);
// Writes "vaultkeep-<n>.png" for every size into the folder (made if missing); false when a
// file could not be written.
bool WriteAll(const std::string& folder);
} // namespace icons
