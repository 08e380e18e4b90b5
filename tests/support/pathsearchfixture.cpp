// Test helper: the grid path search over a whole object list.
#include "pathsearchfixture.h"

#include "game/world/doors.h"
#include "game/world/gameobject.h"

namespace vktest
{
std::vector<IVec> FindPath(const ImageData* image, const std::vector<GameObject*>& objects,
                           IVec start, IVec goal, std::deque<Door*>* blockingDoors)
{
    std::vector<Door*> doors; // of Door*, not owned: the doors among objects, in list order
    for (GameObject* object : objects)
        if (Door* door = dynamic_cast<Door*>(object))
            doors.push_back(door);
    return pathsearch_FindAmongDoors(image, doors, start, goal, blockingDoors);
}
} // namespace vktest
