// The component registry by name: every field kind reads and writes back the same data, bad data
// is refused with the field left alone, operations of any arity are called with checked
// arguments, private members are reachable from files, and registered bases still contribute.

#include "platform/Engine.h"
#include "platform/Registry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tov {

// Registers small test components, loads a scene that holds them, and drives their fields and
// operations by name. Each describe() ties a name to a member pointer; setField, getField and
// callMethod then reach that member through the name, with Value as the common form for data going
// in and out. The fixture writes its JSON files first, loads them through an Engine and keeps a
// pointer to the Probe on Root/A. The tests compare what went in with what comes back, or check
// the error text and that the component is unchanged.
enum class Mood { Calm = 0, Busy = 1, Unnamed = 7 };
// Mood::Unnamed is left out of this table on purpose: the round trip test writes 7 and expects the
// number back, where Busy comes back as its name. count has to match the number of pairs in
// values.
template <> struct EnumNames<Mood> {
    static constexpr std::pair<const char*, int> values[] = {{"Calm", 0}, {"Busy", 1}};
    static constexpr int count = 2;
};

namespace {

// Holds one member for each kind of data the registry converts. Operations other than join leave a
// line in calls, so a test can tell which one ran and with what arguments.
class Probe : public Component {
public:
    bool flag = false;
    int count = 0;
    float ratio = 0.f;
    double precise = 0.0;
    std::string label;
    Vec2 size{0.f};
    Vec3 offset{0.f};
    Quat turn{1.f, 0.f, 0.f, 0.f};
    Color tint;
    Bounds box;
    Value anything;
    Template prefab;
    Ref<GameObject> target;
    Ref<Probe> peer;
    Mood mood = Mood::Calm;
    std::vector<int> counts;
    ActionList onPoke;

    std::vector<std::string> calls;  // what the operations were called with
    void reset() { calls.push_back("reset"); }
    void add(int n) { calls.push_back("add " + std::to_string(n)); }
    // Records p.y alone, which is enough to show that the vector arrived in order: (1, 2, 3) with
    // 0.5 gives "place 2.000000 0.500000", since std::to_string prints six decimals.
    void place(Vec3 p, float s) { calls.push_back("place " + std::to_string(p.y) + " " + std::to_string(s)); }
    // Returns its result and records nothing in calls, so it covers the return value path and
    // const operations. With upper set, a must not be empty, because substr(1) throws on an empty
    // string. "ab", 3, true gives "AbAbAb".
    std::string join(const std::string& a, int n, bool upper) const {
        std::string r;
        for (int i = 0; i < n; ++i) r += upper ? std::string(1, static_cast<char>(std::toupper(a[0]))) + a.substr(1) : a;
        return r;
    }
    // A null reference is a valid argument and is recorded as "aim nothing"; a path that leads to
    // no object is refused before this runs.
    void aim(Ref<GameObject> at) { calls.push_back("aim " + (at ? at->name : std::string("nothing"))); }

    int secret() const { return secret_; }
    static void describe(ComponentDescription<Probe>& d);

private:
    int secret_ = 0;
};

TOV_COMPONENT(Probe, "test: a field of every kind and operations of every arity");
// The order of these calls is the order in which the fields and operations are listed later, and a
// test pins it: "flag" first, "secret" last, 18 fields in total. As a member, describe() may take
// the address of the private secret_, which is how files and setField reach it.
void Probe::describe(ComponentDescription<Probe>& d) {
    d.field("flag", &Probe::flag)
        .field("count", &Probe::count)
        .field("ratio", &Probe::ratio)
        .field("precise", &Probe::precise)
        .field("label", &Probe::label)
        .field("size", &Probe::size)
        .field("offset", &Probe::offset)
        .field("turn", &Probe::turn)
        .field("tint", &Probe::tint)
        .field("box", &Probe::box)
        .field("anything", &Probe::anything)
        .field("prefab", &Probe::prefab)
        .field("target", &Probe::target)
        .field("peer", &Probe::peer)
        .field("mood", &Probe::mood)
        .field("counts", &Probe::counts)
        .field("onPoke", &Probe::onPoke)
        .field("secret", &Probe::secret_, "private run-time state")
        .method("reset", &Probe::reset)
        .method("add", &Probe::add)
        .method("place", &Probe::place)
        .method("join", &Probe::join)
        .method("aim", &Probe::aim);
}

class Counter : public Component {
public:
    int steps = 0;
    void bump() { ++steps; }
    static void describe(ComponentDescription<Counter>& d) { d.field("steps", &Counter::steps).method("bump", &Counter::bump); }
};
TOV_COMPONENT(Counter, "test: a registered base");

class FastCounter : public Counter {
public:
    int stride = 1;
    // Mixes the inherited steps with its own stride, so a correct result needs both to have been
    // set from the scene file.
    void leap(int n) { steps += n * stride; }
    static void describe(ComponentDescription<FastCounter>& d) {
        // The base is named by its registered name. Its fields come before those declared here, so
        // the list reads "steps", "stride" without steps being repeated.
        d.base("Counter").field("stride", &FastCounter::stride).method("leap", &FastCounter::leap);
    }
};
TOV_COMPONENT(FastCounter, "test: inherits Counter's fields and operations");

class Registry : public ::testing::Test {
protected:
    // Root/B is inactive but carries a Probe, so it can serve as a reference target; Root/C has a
    // FastCounter and no Probe, which makes it a wrong target for peer. If an ASSERT fails here,
    // GoogleTest skips the test body, so the tests can use a without checking it.
    void SetUp() override {
        assets.write("templates/Crate.json", R"({"objects": [{"name": "Crate"}]})");
        assets.write("scenes/Probes.json", R"({"objects": [
            {"name": "Root", "children": [
                {"name": "A", "components": [{"type": "Probe", "secret": 42, "count": 3}]},
                {"name": "B", "active": false, "components": [{"type": "Probe"}]},
                {"name": "C", "components": [{"type": "FastCounter", "steps": 5, "stride": 10}]}]}]})");
        engine = std::make_unique<Engine>(EngineConfig{assets.path()});
        ASSERT_TRUE(engine->loadSceneNow("Probes"));
        a = GameObject::find("Root/A")->getComponent<Probe>();
        ASSERT_NE(a, nullptr);
    }
    static std::vector<Value> nums(std::initializer_list<double> xs) {
        std::vector<Value> out;
        for (double x : xs) out.push_back(Value::number(x));
        return out;
    }
    // Declared before engine and therefore destroyed after it, so the directory outlives the
    // engine that was given its path.
    test::TempDir assets;
    std::unique_ptr<Engine> engine;
    Probe* a = nullptr;
};

TEST_F(Registry, EveryCodecWritesBackWhatItRead) {
    auto V = [](auto... xs) { return Value::array({xs...}); };
    auto N = [](double d) { return Value::number(d); };
    auto S = [](const char* s) { return Value::string(s); };
    // The fractions for float members, such as 0.375 and 0.25, are exact in binary, so they
    // survive double to float and back and can be compared with ==. 0.1 is not exact and is used
    // just for the double member. Fields that accept null are written with a value first, so the
    // null has something to clear.
    const std::vector<std::pair<const char*, Value>> cases = {
        {"flag", Value::boolean(true)},
        {"count", N(-12)},
        {"ratio", N(0.375)},
        {"precise", N(0.1)},
        {"label", S("hello")},
        {"size", V(N(1.5), N(-2))},
        {"offset", V(N(0), N(20), N(-20))},
        {"turn", V(N(0.5), N(0.5), N(0.5), N(0.5))},
        {"tint", V(N(1), N(0.5), N(0.25), N(0.75))},
        {"box", Value::object({{"center", V(N(1), N(2), N(3))}, {"extents", V(N(0.5), N(0.5), N(4))}})},
        {"anything", Value::object({{"k", V(N(1), S("x"), Value())}})},
        {"prefab", S("Crate")},
        {"prefab", Value()},
        {"target", S("Root/B")},  // inactive objects are found too
        {"target", Value()},
        {"peer", S("Root/B")},
        {"mood", S("Busy")},
        {"mood", N(7)},  // a value without a name is written as its number
        {"counts", V(N(1), N(2), N(3))},
        {"onPoke", V(Value::object({{"target", S("Root/B")}, {"component", S("Probe")}, {"method", S("add")}, {"arg", N(2)}}),
                     Value::object({{"target", S("Root/A")}, {"component", S("Probe")}, {"method", S("reset")}}))},
        {"secret", N(9)},
    };
    // The cases run in order on the same Probe, so the last write to a field is what the checks
    // after the loop see.
    for (const auto& [field, value] : cases) {
        SCOPED_TRACE(field);
        std::string error;
        EXPECT_TRUE(setField(*a, field, value, &error)) << error;
        EXPECT_EQ(getField(*a, field), value);
    }
    EXPECT_EQ(a->secret(), 9);
    // Reading back "Root/B" shows just the path; this checks that the reference points at the
    // Probe component on that object. B is reached through A's parent transform.
    EXPECT_EQ(a->peer.get(), GameObject::find("Root/A")->transform().parent()->find("B")->gameObject().getComponent<Probe>());
    // The first action targets the Probe on B and the second the one on A, so "reset" is the
    // single entry expected in A's calls.
    a->onPoke.invoke();
    EXPECT_EQ(a->calls, (std::vector<std::string>{"reset"}));
}

TEST_F(Registry, WrongDataIsRefusedAndTheFieldKeepsItsValue) {
    struct Case {
        const char* field;
        Value bad;
        const char* problem;
    };
    // Several values are good at the start and bad later: box has a valid center before its wrong
    // extents, and counts has a valid first element. A conversion that wrote into the field as it
    // went would leave 9, 9, 9 or a lone 1 behind. Elements are numbered from 0, so "element 1" is
    // the second.
    const std::vector<Case> cases = {
        {"count", Value::number(2.5), "expected a whole number"},
        {"count", Value::string("x"), "expected a whole number, got a string"},
        {"flag", Value::number(1), "expected true or false"},
        {"size", Value::array({Value::number(1), Value::string("x")}), "an array of 2 numbers"},
        {"box", Value::object({{"center", Value::array(nums({9, 9, 9}))}, {"extents", Value::string("no")}}), "\"center\""},
        {"target", Value::string("Root/Nowhere"), "no object 'Root/Nowhere'"},
        {"peer", Value::string("Root/C"), "no component of the required type"},
        {"prefab", Value::string("NoSuchTemplate"), "NoSuchTemplate"},
        {"mood", Value::string("Angry"), "not a value of this enumeration"},
        {"counts", Value::array({Value::number(1), Value::string("x")}), "element 1"},
        {"onPoke", Value::array({Value::object({{"target", Value::string("Root/A")}, {"component", Value::string("Probe")},
                                                {"method", Value::string("add")}, {"arg", Value::string("two")}})}),
         "needs an \"arg\" of its argument type"},
        {"onPoke", Value::array({Value::object({{"target", Value::string("Root/A")}, {"component", Value::string("Probe")},
                                                {"method", Value::string("place")}})}),
         "takes 2 arguments"},
    };
    // Gives the compound fields values that differ from their defaults, so a refused write that
    // merely reset the field would be noticed as well.
    ASSERT_TRUE(setField(*a, "size", Value::array(nums({3, 4}))));
    ASSERT_TRUE(setField(*a, "box", Value::object({{"center", Value::array(nums({1, 1, 1}))}, {"extents", Value::array(nums({2, 2, 2}))}})));
    ASSERT_TRUE(setField(*a, "counts", Value::array(nums({5}))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Value before = getField(*a, c.field);
        std::string error;
        EXPECT_FALSE(setField(*a, c.field, c.bad, &error));
        // The message has to name the component and field, such as "Probe.size", besides the
        // problem itself.
        EXPECT_NE(error.find(std::string("Probe.") + c.field), std::string::npos) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        EXPECT_EQ(getField(*a, c.field), before);
    }
    std::string error;
    EXPECT_FALSE(setField(*a, "nosuch", Value::number(1), &error));
    EXPECT_EQ(error, "Probe has no field 'nosuch'");
}

TEST_F(Registry, OperationsOfEveryArityAreCalledWithCheckedArguments) {
    struct Case {
        const char* method;
        std::vector<Value> args;
        const char* callOrError;  // the call recorded, or a fragment of the error
        bool ok;
    };
    const Value v3 = Value::array(nums({1, 2, 3}));
    // Arguments are numbered from 1 in the messages, unlike array elements. The refused calls
    // cover a wrong count, a wrong type in the first, second and third place, a reference to an
    // object that doesn't exist, and an unknown name.
    const std::vector<Case> cases = {
        {"reset", {}, "reset", true},
        {"add", nums({4}), "add 4", true},
        {"place", {v3, Value::number(0.5)}, "place 2.000000 0.500000", true},
        {"aim", {Value::string("Root/B")}, "aim B", true},
        {"aim", {Value()}, "aim nothing", true},
        {"reset", nums({1}), "Probe.reset takes 0 arguments, got 1", false},
        {"add", {}, "Probe.add takes 1 argument, got 0", false},
        {"add", nums({2.5}), "Probe.add: argument 1 of 1 (int): expected a whole number", false},
        {"add", {Value::string("x")}, "Probe.add: argument 1 of 1 (int): expected a whole number, got a string", false},
        {"place", {v3}, "Probe.place takes 2 arguments, got 1", false},
        {"place", {v3, Value::string("big")}, "Probe.place: argument 2 of 2 (float): expected a number, got a string", false},
        {"place", {Value::number(1), Value::number(1)}, "Probe.place: argument 1 of 2 (vec3)", false},
        {"join", {Value::string("ab"), Value::number(2), Value::string("yes")}, "argument 3 of 3 (bool)", false},
        {"aim", {Value::string("Root/Nowhere")}, "argument 1 of 1 (object): there is no object 'Root/Nowhere'", false},
        {"fly", {}, "Probe has no operation 'fly'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The same Probe serves each case, so the record of the previous call has to go before the
        // comparison with exactly one entry.
        a->calls.clear();
        std::string error;
        bool ok = callMethod(*a, c.method, c.args, &error);
        EXPECT_EQ(ok, c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(a->calls, (std::vector<std::string>{c.callOrError}));
        } else {
            // Arguments must be converted before the call is made: "place" with a good vector and
            // a bad number may not run at all. For join this check proves nothing, since join
            // doesn't write to calls.
            EXPECT_TRUE(a->calls.empty()) << "called although refused";
            EXPECT_NE(error.find(c.callOrError), std::string::npos) << error;
        }
    }
    Value result;
    std::vector<Value> args{Value::string("ab"), Value::number(3), Value::boolean(true)};
    // join is tested apart from the table because its outcome is a return value, handed out
    // through the last parameter. The error pointer may be null.
    ASSERT_TRUE(callMethod(*a, "join", args, nullptr, &result));
    EXPECT_EQ(result, Value::string("AbAbAb"));
}

TEST_F(Registry, TheDescriptionListsFieldsAndArgumentTypesInDeclarationOrder) {
    const ComponentInfo* info = ComponentRegistry::instance().find("Probe");
    ASSERT_NE(info, nullptr);
    std::vector<std::string> fields, methods;
    for (const FieldInfo* f : info->allFields()) fields.push_back(f->name);
    for (const MethodInfo* m : info->allMethods()) methods.push_back(m->signature());
    EXPECT_EQ(fields.front(), "flag");
    EXPECT_EQ(fields.back(), "secret");
    // Adding a field to Probe::describe means changing this number.
    EXPECT_EQ(fields.size(), 18u);
    // A const std::string& parameter is listed as plain "string", and an operation that returns
    // void has no arrow.
    EXPECT_EQ(methods, (std::vector<std::string>{"reset()", "add(int)", "place(vec3, float)",
                                                 "join(string, int, bool) -> string", "aim(object)"}));
    EXPECT_NE(ComponentRegistry::instance().describe().find("    join(string, int, bool) -> string\n"), std::string::npos);
}

TEST_F(Registry, PrivateFieldsAreSetFromSceneFiles) {
    // The scene file gave "secret": 42. It is read through the C++ accessor first, so the check
    // doesn't rest on getField alone.
    EXPECT_EQ(a->secret(), 42);
    EXPECT_EQ(getField(*a, "secret"), Value::number(42));
    EXPECT_EQ(a->count, 3);
}

TEST_F(Registry, RegisteredBasesContributeFieldsAndOperations) {
    auto* fast = GameObject::find("Root/C")->getComponent<FastCounter>();
    ASSERT_NE(fast, nullptr);
    EXPECT_EQ(fast->steps, 5);  // the base's field, from the file
    EXPECT_EQ(fast->stride, 10);
    ASSERT_TRUE(callMethod(*fast, "bump", std::span<const Value>{}));
    std::vector<Value> two = nums({2});
    ASSERT_TRUE(callMethod(*fast, "leap", two));
    // 5 from the file, plus 1 from bump, plus 2 * 10 from leap makes 26.
    EXPECT_EQ(getField(*fast, "steps"), Value::number(26));
    ASSERT_TRUE(setField(*fast, "steps", Value::number(1)));
    EXPECT_EQ(fast->steps, 1);
    std::vector<std::string> names;
    for (const FieldInfo* f : fast->info()->allFields()) names.push_back(f->name);
    EXPECT_EQ(names, (std::vector<std::string>{"steps", "stride"}));
}

} // namespace
} // namespace tov
