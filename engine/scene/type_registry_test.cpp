/*
 * Registers small component, enum and record types at file scope, then checks how the type
 * registry names them, lists them, guards their fields and finds them. The registrations land in
 * the registry that TypeRegistry::Get() returns, and the tests of naming, scene loading and
 * listing read it, so a changed field or default here also changes expected text further down.
 * Tests that provoke registration defects build a registry of their own, because the shared one is
 * expected to report no problems.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/type_registry.h"
#include "engine/testing/test_world.h"

// Two types of one short name in two namespaces, the way the framework's controls meet the
// engine's own.
namespace engine {
namespace {
class Dial : public Behaviour {
public:
    float turn = 0.0f;
};
// The string given to Field is the key that scene data and the listing use; the member pointer
// ties it to the C++ field.
VEXA_COMPONENT(Dial, Behaviour) {
    type.Field("turn", &Dial::turn);
}
}  // namespace
}  // namespace engine

namespace Vexa {
namespace {
class Dial : public engine::Behaviour {
public:
    int notches = 0;
};
VEXA_COMPONENT(Dial, engine::Behaviour) {
    type.Field("notches", &Dial::notches);
}
}  // namespace
}  // namespace Vexa

namespace engine {
namespace {

enum class Grade { Low = 0, High = 1 };
VEXA_ENUM(Grade, {"Low", 0}, {"High", 1});

// Holds one field of each kind whose listing differs: a list, a reference, an enum and an event
// list, plus an operation. Two scenes below also use its anchor and onResize to name another
// component type from inside a field.
class Shape : public Behaviour {
public:
    std::vector<int> sides;
    Ref<GameObject> anchor;
    Grade grade = Grade::Low;
    EventList<float> onResize;
    void Grow(float) {}
};
VEXA_COMPONENT(Shape, Behaviour) {
    type.Field("sides", &Shape::sides)
        .Field("anchor", &Shape::anchor)
        .Field("grade", &Shape::grade)
        .Field("onResize", &Shape::onResize)
        .Operation("Grow", &Shape::Grow);
}

// Documented fields with ranges, of every kind a range can apply to.
struct Span {
    // Both defaults are printed by the listing test, under Span itself and again as the default of
    // Gauge's span field.
    float low = 0.5f;
    int steps = 3;
};
VEXA_RECORD(Span) {
    // A range belongs to the field named just before it, so 0 to 1 limits low and the minimum of 1
    // limits steps.
    type.Field("low", &Span::low).Range(0, 1).Field("steps", &Span::steps).AtLeast(1);
}

// Its defaults all lie inside the ranges registered below, and the listing test expects each of
// them as text.
class Gauge : public Behaviour {
public:
    float reach = 2.5f;
    int ticks = 4;
    Vector3 offset{0.0f, 1.0f, 0.0f};
    std::vector<float> marks{0.25f};
    std::optional<std::string> label;
    std::map<std::string, float, std::less<>> named;
    Span span;
    float Width() const { return width_; }
    void SetWidth(float width) { width_ = width; }

private:
    // Private, so the registration reaches it through the Width and SetWidth pair; data sees it as
    // "width".
    float width_ = 0.125f;
};
VEXA_COMPONENT(Gauge, Behaviour) {
    // Doc and the range calls apply to the latest Field or Property, so their place in the chain
    // matters. Doc takes a unit and then a description, and either may be empty: label's line
    // shows no unit, and width's line reads "0.125 m" with no description after it.
    type.Field("reach", &Gauge::reach)
        .Doc("m", "how far the needle reaches")
        .Above(0)
        .Field("ticks", &Gauge::ticks)
        .Range(1, 12)
        .Field("offset", &Gauge::offset)
        .Range(-1, 1)
        .Field("marks", &Gauge::marks)
        .Range(0, 1)
        .Field("label", &Gauge::label)
        .Doc("", "shown under the dial")
        .Field("named", &Gauge::named)
        .Field("span", &Gauge::span)
        .Property("width", &Gauge::Width, &Gauge::SetWidth)
        .Doc("m", "")
        .AtLeast(0);
}

// Registered with a base that skips its real, registered parent: lookups must still see it as a
// Shape.
class Square : public Shape {};
VEXA_COMPONENT(Square, Behaviour) {}

// Never registered: one derives from a registered type, the other is an interface.
class Circle : public Shape {};
// Has no tie to Behaviour or the registry, so finding a Wheel by this type cannot rest on a
// registered id.
class Rolling {
public:
    virtual ~Rolling() = default;
};
// Rolling is the second base, so a pointer to that part may differ from the Wheel's own address;
// the lookup test converts with static_cast before it compares.
class Wheel : public Behaviour, public Rolling {};

TEST(TypeRegistry, ANameOrATypeRegisteredTwiceIsAClashThatStopsTheFirstLookup) {
    // A and B serve only as two distinct type_index values.
    struct A {};
    struct B {};
    // Each row repeats one half of the first registration: the name with a new type, or type A
    // with a new name.
    const struct Case {
        const char* what;
        std::string secondName;
        std::type_index secondType;
        const char* problem;
    } cases[] = {
        {"the same qualified name", "game::Thing", typeid(B),
         "the type name \"game::Thing\" is registered twice"},
        {"the same C++ type", "game::Other", typeid(A), "is registered twice (as \"game::Thing\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypeRegistry registry;
        TypeInfo& first = registry.Add("Thing", "game::Thing", typeid(A), typeid(void));
        registry.Add("Thing", c.secondName, c.secondType, typeid(void));
        // Add only records the clash and returns. The process dies at the first lookup, so the
        // problem can still be read here.
        ASSERT_EQ(registry.Problems().size(), 1u);
        EXPECT_NE(registry.Problems()[0].find(c.problem), std::string::npos)
            << registry.Problems()[0];
        // A death test runs its statement in a child process, so this process keeps its registry
        // for the checks that follow. Lookup by name and lookup by type must both stop.
        EXPECT_DEATH(registry.Find("game::Thing"), "is registered twice");
        EXPECT_DEATH(registry.Find(typeid(A)), "each type needs a name of its own");
        EXPECT_EQ(first.id, 0);  // the first registration is the one kept
    }
}

TEST(TypeRegistry, RegisteredNamesCarryTheirNamespaces) {
    const TypeRegistry& registry = TypeRegistry::Get();
    EXPECT_TRUE(registry.Problems().empty());
    const TypeInfo* shape = registry.Find(typeid(Shape));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->name, "Shape");
    EXPECT_EQ(shape->qualifiedName, "engine::Shape");  // the anonymous namespace left out
    EXPECT_EQ(registry.Find(typeid(Vexa::Dial))->qualifiedName, "Vexa::Dial");
    // Two types share this short name, so the lookup gives null rather than choosing one of them.
    EXPECT_EQ(registry.Find("Dial"), nullptr);
    // The data name is the short name while that is unique, as for Shape, and the qualified name
    // once it is shared, as for Dial.
    EXPECT_EQ(registry.DataName(*shape), "Shape");
    EXPECT_EQ(registry.DataName(*registry.Find(typeid(Dial))), "engine::Dial");
}

TEST(TypeRegistry, SceneDataNamesASharedTypeByItsQualifiedName) {
    TestWorld world;
    const struct Case {
        const char* type;
        std::type_index expected;  // typeid(void): the load fails with `message`
        const char* message;
    } cases[] = {
        {"Vexa::Dial", typeid(Vexa::Dial), ""},
        {"engine::Dial", typeid(Dial), ""},
        {"Shape", typeid(Shape), ""},
        {"engine::Shape", typeid(Shape), ""},
        {"Dial", typeid(void),
         "the type name \"Dial\" is ambiguous: write \"Vexa::Dial\" or \"engine::Dial\""},
        {"Other::Dial", typeid(void), "component 'Other::Dial': unknown component type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Splices the row's type name into a scene with one object and one component.
        const std::string scene =
            std::string(R"({"objects": [{"name": "X", "components": [{"type": ")") + c.type +
            R"("}]}]})";
        try {
            world.Load(scene);
            GameObject* x = world.FindObject("X");
            ASSERT_NE(x, nullptr);
            // The object's transform is component 0, so the loaded one is at index 1.
            ASSERT_EQ(x->Components().size(), 2u);
            // Also catches a row that should have failed but loaded, since no component has the
            // type void.
            EXPECT_EQ(std::type_index(typeid(*x->Components()[1])), c.expected);
        } catch (const DataError& e) {
            EXPECT_EQ(c.expected, typeid(void)) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A reference and a listener name their component type the same way.
    const char* ambiguous[] = {
        R"({"objects": [{"name": "X", "components": [{"type": "Shape",
            "anchor": {"path": "X", "component": "Dial"}}]}]})",
        R"({"objects": [{"name": "X", "components": [{"type": "Shape",
            "onResize": [{"target": "X", "component": "Dial", "operation": "SetEnabled"}]}]}]})",
    };
    // Shape itself resolves in both scenes; the short name inside its field is what must stop the
    // load.
    for (const char* scene : ambiguous) {
        EXPECT_THROW(
            {
                try {
                    world.Load(scene);
                } catch (const DataError& e) {
                    EXPECT_NE(std::string(e.what()).find("\"Dial\" is ambiguous"),
                              std::string::npos)
                        << e.what();
                    // Rethrown so that EXPECT_THROW sees the error after its text has been
                    // checked.
                    throw;
                }
            },
            DataError);
    }
}

TEST(TypeRegistry, TheListingShowsWhatDataCanWrite) {
    const std::string listing = TypeRegistry::Get().Listing();
    // Each entry is searched for on its own, so the order of entries is free. An entry of several
    // lines also fixes that those lines are adjacent, as with "Vexa::Dial" and its notches.
    for (const char* line : {
             "Shape : Behaviour\n",
             "  field sides: list of int = []\n",
             "  field anchor: reference to GameObject = null\n",
             "  field grade: Grade {Low, High} = \"Low\"\n",
             "  field onResize: event list(float) = []\n",
             "  operation Grow(float)\n",
             "Vexa::Dial : Behaviour\n  field notches: int = 0\n",
             "engine::Dial : Behaviour\n  field turn: float = 0\n",
             // An abstract type's defaults come from a type derived from it.
             "Behaviour : Component (not addable)\n  field enabled: bool = true -- whether its "
             "callbacks run\n",
             "GameObject (record)\n  operation SetActive(bool)\n",
             "Span (record)\n  field low: float = 0.5, from 0 to 1\n"
             "  field steps: int = 3, at least 1\n",
             "  field reach: float = 2.5 m, above 0 -- how far the needle reaches\n",
             "  field ticks: int = 4, from 1 to 12\n",
             "  field offset: Vector3 = [0, 1, 0], from -1 to 1\n",
             "  field marks: list of float = [0.25], from 0 to 1\n",
             "  field label: string or null = null -- shown under the dial\n",
             "  field named: named values of float = {}\n",
             "  field span: Span = {\"low\": 0.5, \"steps\": 3}\n",
             "  field width: float = 0.125 m, at least 0\n",
         }) {
        EXPECT_NE(listing.find(line), std::string::npos) << line;
    }
    // One type alone carries what it inherits.
    const std::string gauge = TypeRegistry::Get().Describe(*TypeRegistry::Get().Find("Gauge"));
    // Position 0 means the description starts with the type's own header and fields.
    EXPECT_EQ(gauge.find("Gauge : Behaviour\n  field reach: float = 2.5 m"), 0u) << gauge;
    // Inherited members follow under a "from Behaviour:" heading, indented two spaces deeper than
    // the type's own.
    EXPECT_NE(
        gauge.find(
            "\n  from Behaviour:\n    field enabled: bool = true -- whether its callbacks run\n"
            "    operation SetEnabled(bool)\n"),
        std::string::npos)
        << gauge;
}

TEST(TypeRegistry, ValuesOutsideAFieldsRangeAreRefusedWhereTheyAreRead) {
    TestWorld world;
    // Above leaves its bound out, so a reach of 0 is refused and 0.001 loads. Range and AtLeast
    // include theirs: ticks 12, offsets -1 and 1 and width 0 all load. Vectors, lists and records
    // are checked part by part, and the message names the part, such as offset.y, marks[1] or
    // span.low.
    const struct Case {
        const char* fields;
        const char* message;  // empty: loads
    } cases[] = {
        {R"("reach": 0)", "field 'reach': expected a number above 0, found 0"},
        {R"("reach": 0.001, "ticks": 12, "offset": [-1, 1, 0.5], "width": 0)", ""},
        {R"("ticks": 13)", "field 'ticks': expected a whole number from 1 to 12, found 13"},
        {R"("ticks": 0)", "field 'ticks': expected a whole number from 1 to 12, found 0"},
        {R"("offset": [0, 2, 0])", "field 'offset.y': expected a number from -1 to 1, found 2"},
        {R"("marks": [0.5, 1.5])", "field 'marks[1]': expected a number from 0 to 1, found 1.5"},
        {R"("span": {"low": -0.25})", "field 'span.low': expected a number from 0 to 1"},
        {R"("span": {"steps": 0})", "field 'span.steps': expected a whole number at least 1"},
        {R"("width": -0.5)", "field 'width': expected a number at least 0, found -0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string scene =
            std::string(R"({"objects": [{"name": "X", "components": [{"type": "Gauge", )") +
            c.fields + "}]}]}";
        try {
            world.Load(scene);
            // Fails for a row that expected a refusal but loaded. The values checked next are
            // those of the single row that loads, so another loading row would need the same ones.
            EXPECT_STREQ(c.message, "");
            const Gauge* gauge = world.Find<Gauge>("X");
            ASSERT_NE(gauge, nullptr);
            EXPECT_EQ(gauge->ticks, 12);
            EXPECT_EQ(gauge->offset, Vector3(-1.0f, 1.0f, 0.5f));
            // The default is 0.125, so 0 shows that the value was set through the property.
            EXPECT_EQ(gauge->Width(), 0.0f);
        } catch (const DataError& e) {
            const std::string what = e.what();
            ASSERT_STRNE(c.message, "") << what;
            EXPECT_NE(what.find("object 'X', component 'Gauge', " + std::string(c.message)),
                      std::string::npos)
                << what;
        }
    }
}

TEST(TypeRegistry, ARangeOrADocWithoutAFieldToTakeItIsADefectOfTheProgram) {
    struct Plate {
        std::string label;
        float width = 1.0f;
    };
    // A local registry keeps these deliberate defects out of the shared one.
    TypeRegistry registry;
    TypeInfo& info = registry.Add("Plate", "game::Plate", typeid(Plate), typeid(void));
    TypeBuilder<Plate> type(info);
    // Two defects in one chain: Doc has no field before it, and label is a string, which cannot
    // take a range. The builder carries on after each, so label is still added as field 0 and
    // width becomes field 1.
    type.Doc("m", "nothing yet").Field("label", &Plate::label).Range(0, 1);
    type.Field("width", &Plate::width).Range(0, 2);
    ASSERT_EQ(registry.Problems().size(), 2u);
    EXPECT_EQ(registry.Problems()[0], "game::Plate: Doc comes before any field");
    EXPECT_EQ(registry.Problems()[1],
              "game::Plate: field \"label\" holds no numbers, so it can have no range");
    // The refused range leaves label unlimited.
    EXPECT_FALSE(info.fields[0].range->Limited());
    EXPECT_TRUE(info.fields[1].range->Limited());
}

// Lookups by type answer the same with the registry's ids as with a cast on every component.
TEST(TypeRegistry, LookupsByTypeMatchCastsForRegisteredAndUnregisteredTypes) {
    for (const bool registry : {true, false}) {
        SCOPED_TRACE(registry ? "with the registry" : "without a resolver");
        TestWorld world;
        // Done before any object is spawned, so the whole second pass runs without the registry's
        // ids.
        if (!registry) world.SetTypeResolver(nullptr);
        GameObject* root = world.Spawn("Root");
        GameObject* child = world.Spawn("Child");
        // Gives the searches through children and parents two levels to cross.
        child->transform().SetParent(&root->transform());
        root->AddComponent<Dial>();
        auto* square = child->AddComponent<Square>();
        auto* circle = child->AddComponent<Circle>();
        auto* wheel = child->AddComponent<Wheel>();
        auto* shape = root->AddComponent<Shape>();

        // Square was registered under Behaviour, yet it must be found as a Shape, and ahead of
        // circle, which was added later.
        EXPECT_EQ(child->GetComponent<Shape>(), square);
        EXPECT_EQ(child->GetComponents<Shape>(), (std::vector<Shape*>{square, circle}));
        EXPECT_EQ(child->GetComponent<Circle>(), circle);
        EXPECT_EQ(child->GetComponent<Rolling>(), static_cast<Rolling*>(wheel));
        EXPECT_EQ(child->GetComponent<Dial>(), nullptr);
        EXPECT_EQ(child->GetComponent<Vexa::Dial>(), nullptr);
        // Square, circle and wheel, whether registered or not.
        EXPECT_EQ(child->GetComponents<Behaviour>().size(), 3u);
        EXPECT_EQ(child->GetComponents<Component>().size(), 4u);  // the transform too
        // The root's shape was added last but comes first: the order follows the hierarchy, not
        // the time of adding.
        EXPECT_EQ(root->GetComponentsInChildren<Shape>(),
                  (std::vector<Shape*>{shape, square, circle}));
        // The child has no Dial, so the search must climb to the root.
        EXPECT_EQ(child->GetComponentInParent<Dial>(), root->GetComponent<Dial>());
        // The search upward starts at the component's own object.
        EXPECT_EQ(square->GetComponentInParent<Square>(), square);
        Object::Destroy(square);
        // A destroyed component drops out of lookups at once, with no world step in between, so
        // circle is now the first Shape.
        EXPECT_EQ(child->GetComponent<Shape>(), circle);
    }
}

}  // namespace
}  // namespace engine
