// Test helper: the grid path search over a whole object list (the doors among it), for
// tests that hold a list of objects rather than the level's door list.
#pragma once

#include <deque>
#include <vector>

#include "game/world/pathsearch.h"

class Door;
class GameObject;
struct ImageData;

namespace vktest
{
// pathsearch_FindAmongDoors over the doors among objects, in their list order (not owned).
std::vector<IVec> FindPath(const ImageData* image, const std::vector<GameObject*>& objects,
                           IVec start, IVec goal, std::deque<Door*>* blockingDoors = nullptr);
} // namespace vktest
