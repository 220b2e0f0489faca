#include <gtest/gtest.h>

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

// Registered with a base that skips its real, registered parent: lookups must still see it as a
// Shape.
class Square : public Shape {};
VEXA_COMPONENT(Square, Behaviour) {}

// Never registered: one derives from a registered type, the other is an interface.
class Circle : public Shape {};
class Rolling {
public:
    virtual ~Rolling() = default;
};
class Wheel : public Behaviour, public Rolling {};

TEST(TypeRegistry, ANameOrATypeRegisteredTwiceIsAClashThatStopsTheFirstLookup) {
    struct A {};
    struct B {};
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
        ASSERT_EQ(registry.Problems().size(), 1u);
        EXPECT_NE(registry.Problems()[0].find(c.problem), std::string::npos)
            << registry.Problems()[0];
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
    EXPECT_EQ(registry.Find("Dial"), nullptr);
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
        const std::string scene =
            std::string(R"({"objects": [{"name": "X", "components": [{"type": ")") + c.type +
            R"("}]}]})";
        try {
            world.Load(scene);
            GameObject* x = world.FindObject("X");
            ASSERT_NE(x, nullptr);
            ASSERT_EQ(x->Components().size(), 2u);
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
    for (const char* scene : ambiguous) {
        EXPECT_THROW(
            {
                try {
                    world.Load(scene);
                } catch (const DataError& e) {
                    EXPECT_NE(std::string(e.what()).find("\"Dial\" is ambiguous"),
                              std::string::npos)
                        << e.what();
                    throw;
                }
            },
            DataError);
    }
}

TEST(TypeRegistry, TheListingShowsWhatDataCanWrite) {
    const std::string listing = TypeRegistry::Get().Listing();
    for (const char* line : {
             "Shape : Behaviour\n",
             "  field sides: list of int\n",
             "  field anchor: reference to GameObject\n",
             "  field grade: Grade {Low, High}\n",
             "  field onResize: event list(float)\n",
             "  operation Grow(float)\n",
             "Vexa::Dial : Behaviour\n  field notches: int\n",
             "engine::Dial : Behaviour\n  field turn: float\n",
             "Behaviour : Component (not addable)\n  field enabled: bool\n",
             "GameObject (record)\n  operation SetActive(bool)\n",
         }) {
        EXPECT_NE(listing.find(line), std::string::npos) << line;
    }
}

// Lookups by type answer the same with the registry's ids as with a cast on every component.
TEST(TypeRegistry, LookupsByTypeMatchCastsForRegisteredAndUnregisteredTypes) {
    for (const bool registry : {true, false}) {
        SCOPED_TRACE(registry ? "with the registry" : "without a resolver");
        TestWorld world;
        if (!registry) world.SetTypeResolver(nullptr);
        GameObject* root = world.Spawn("Root");
        GameObject* child = world.Spawn("Child");
        child->transform().SetParent(&root->transform());
        root->AddComponent<Dial>();
        auto* square = child->AddComponent<Square>();
        auto* circle = child->AddComponent<Circle>();
        auto* wheel = child->AddComponent<Wheel>();
        auto* shape = root->AddComponent<Shape>();

        EXPECT_EQ(child->GetComponent<Shape>(), square);
        EXPECT_EQ(child->GetComponents<Shape>(), (std::vector<Shape*>{square, circle}));
        EXPECT_EQ(child->GetComponent<Circle>(), circle);
        EXPECT_EQ(child->GetComponent<Rolling>(), static_cast<Rolling*>(wheel));
        EXPECT_EQ(child->GetComponent<Dial>(), nullptr);
        EXPECT_EQ(child->GetComponent<Vexa::Dial>(), nullptr);
        EXPECT_EQ(child->GetComponents<Behaviour>().size(), 3u);
        EXPECT_EQ(child->GetComponents<Component>().size(), 4u);  // the transform too
        EXPECT_EQ(root->GetComponentsInChildren<Shape>(),
                  (std::vector<Shape*>{shape, square, circle}));
        EXPECT_EQ(child->GetComponentInParent<Dial>(), root->GetComponent<Dial>());
        EXPECT_EQ(square->GetComponentInParent<Square>(), square);
        Object::Destroy(square);
        EXPECT_EQ(child->GetComponent<Shape>(), circle);
    }
}

}  // namespace
}  // namespace engine
