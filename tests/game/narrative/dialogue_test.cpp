// The dialogue relay: paging the two pages and telling the character and the cutscene.
#include "game/narrative/dialogue_system.h"
#include "tests/game/narrative/story_fixture.h"

namespace gorvo {
namespace {

struct DialogueTest : StoryFixture {
    DialogueSystem& dialogue(const char* path) { return *find(path)->get<DialogueSystem>(); }
    // "object:trigger" for every trigger fired, in order.
    std::vector<std::string> triggers() {
        std::vector<std::string> out;
        for (auto& e : events("animator_trigger"))
            out.push_back(e["object"].get<std::string>() + ":" + e["trigger"].get<std::string>());
        return out;
    }
};

const char* kDialogue = R"(
  {"name": "Neighbour", "components": [{"type": "Animator", "controller": "anim/intro_choice.json"}]},
  {"name": "Road", "components": [{"type": "Animator", "controller": "anim/intro_choice.json"}]},
  {"name": "Pages", "children": [{"name": "P0"}, {"name": "P1", "active": false}]},
  {"name": "Talk", "components": [{"type": "DialogueSystem", "Text": ["Pages/P0", "Pages/P1"],
                                   "Character": "Neighbour", "CutScene": "Road"}]},
  {"name": "Alone", "components": [{"type": "DialogueSystem", "Text": ["Pages/P0"], "CutScene": "Road"}]})";

TEST_F(DialogueTest, NextShowsTheSecondPageAndDesableHidesTheFirstOnly) {
    open(kDialogue);
    dialogue("Talk").Next();
    EXPECT_TRUE(shown("Pages/P1"));
    EXPECT_FALSE(shown("Pages/P0"));
    dialogue("Talk").Next(); // again: the same
    EXPECT_TRUE(shown("Pages/P1"));
    EXPECT_FALSE(shown("Pages/P0"));
    find("Pages/P0")->setActive(true);
    dialogue("Talk").Desable();
    EXPECT_FALSE(shown("Pages/P0"));
    EXPECT_TRUE(shown("Pages/P1")); // stays until the scene data hides it
    dialogue("Alone").Next();       // one page only: nothing to page to
    dialogue("Alone").Desable();
}

TEST_F(DialogueTest, EachOperationFiresItsTriggerOnItsOwnObject) {
    open(kDialogue);
    traceOn();
    DialogueSystem& d = dialogue("Talk");
    d.Talk();
    d.Talk1();
    d.Talk2();
    d.AnimatorDo();
    d.AnimatorEnd();
    d.Animator1Do();
    d.Animator1Ok();
    d.Animator1No();
    d.Animator1End();
    DialogueSystem& alone = dialogue("Alone"); // no character: the talk operations do nothing
    alone.Talk();
    alone.AnimatorDo();
    alone.Animator1Ok();
    EXPECT_EQ(triggers(), (std::vector<std::string>{"Neighbour:Talk", "Neighbour:Talk1", "Neighbour:Talk2",
                                                    "Neighbour:Do", "Neighbour:End", "Road:Do", "Road:Ok",
                                                    "Road:No", "Road:End", "Road:Ok"}));
}

} // namespace
} // namespace gorvo
