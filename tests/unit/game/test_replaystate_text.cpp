// The two renderings of a replay state's lines: the canonical text that the digest is taken of
// (names and items parted by spaces, an object's kind bare, details indented) and the
// key=value dump, whose words each hold one fact and whose items keep their own separators
// as ':'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/replaystate.h"

namespace
{
StateField F(const char* key, std::vector<std::string> items)
{
    return StateField{key, std::move(items), true};
}
} // namespace

TEST(ReplayStateText, BothRenderingsOfOneLine)
{
    struct Case
    {
        const char* what;
        StateLine line;
        const char* text;
        const char* keyValues;
    } cases[] = {
        {"facts of the level",
         {false, {F("level", {"1"}), F("status", {"1"}), F("paused", {"0"}), F("time", {"180"})}},
         "level 1 status 1 paused 0 time 180\n",
         "level=1 status=1 paused=0 time=180\n"},
        {"an object's head, its kind bare in the text",
         {false,
          {F("live", {"3"}), StateField{"kind", {"unit"}, false}, F("at", {"32", "40.5"}),
           F("removed", {"0"})}},
         "live 3 unit at 32 40.5 removed 0\n",
         "live=3 kind=unit at=32,40.5 removed=0\n"},
        {"a detail line with references",
         {true, {F("scan", {"0.25"}), F("blocking", {"live 2", "dead 0"})}},
         "  scan 0.25 blocking live 2 dead 0\n",
         "  scan=0.25 blocking=live:2,dead:0\n"},
        {"an empty list", {false, {F("selection", {})}}, "selection\n", "selection=\n"},
        {"a path of tiles and a progress",
         {true, {F("order", {"1"}), F("progress", {"0/100"}), F("path", {"4,7", "5,7"})}},
         "  order 1 progress 0/100 path 4,7 5,7\n",
         "  order=1 progress=0/100 path=4:7,5:7\n"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(replaystate_Text({c.line}), c.text) << c.what;
        EXPECT_EQ(replaystate_KeyValueText({c.line}), c.keyValues) << c.what;
    }
}

TEST(ReplayStateText, LinesFollowEachOtherInOrder)
{
    std::vector<StateLine> lines = {{false, {F("spawning", {"0"})}},
                                    {true, {F("spawn", {"4.5"})}},
                                    {false, {F("selection", {"live 1"})}}};
    EXPECT_EQ(replaystate_Text(lines), "spawning 0\n  spawn 4.5\nselection live 1\n");
    EXPECT_EQ(replaystate_KeyValueText(lines), "spawning=0\n  spawn=4.5\nselection=live:1\n");
}
