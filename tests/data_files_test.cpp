// Every kind of data file is read through the same loading context: one table of bad files, each
// row a small file of one kind and the part of the message that names the file, entry and field.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/input_script.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A value nested past the document limit.
std::string Deep() {
    // Brackets are balanced, so the text is well-formed JSON and depth is the only thing wrong
    // with it: 300 arrays inside one another against the 256 levels the expected messages name.
    // Dropping below 256 here would make the rows that use it test something else.
    return std::string(300, '[') + std::string(300, ']');
}

// Objects nested past the children limit.
std::string DeepChildren() {
    // Starts from a valid leaf object and wraps it from the inside out, so the text stays valid
    // JSON at each step.
    std::string object = R"({"name": "X"})";
    // Each pass adds two levels of JSON, an object and its children list. After 120 passes the
    // text is 1 + 2 * 120 = 241 levels deep, and the scene around it makes 243. That stays under
    // the document's 256, so the refusal has to come from the limit on children. About seven more
    // passes would run into the document limit first and hide the one meant here.
    for (int i = 0; i < 120; ++i) object = R"({"name": "X", "children": [)" + object + "]}";
    return object;
}

// One row of the table: a file to write, its whole content, and what the refusal must say.
struct BadFile {
    std::string file;  // under the content folder; its folder says which reader reads it
    std::string text;
    // Matched as a substring, so a row may give just the part that matters to it. The file's own
    // name is checked separately for all rows.
    std::string message;
};

// Reads `file` of the content folder the way its kind is read; the DataError's message, or
// "accepted".
std::string Failure(const fs::path& folder, const std::string& file) {
    // A new world for each call, because most rows reuse the name Bad.json and the content and
    // scene manager are reached through the world.
    TestWorld world;
    try {
        // Inside the try because the project rows are refused here: project.json matches none of
        // the prefixes below. In the other rows the folder has no project.json, and this call must
        // get past that for the row's own file to be reached.
        Content::Of(world).SetFolders({folder});  // reads project.json
        const std::string stem = fs::path(file).stem().string();
        // Prefixes are matched from the start of the path, so assets/input/Bad.json goes to the
        // asset reader and only input/Bad.json is played as a script. Scenes, templates and assets
        // are asked for by stem, here "Bad", without their subfolder.
        if (file.starts_with("scenes/")) {
            SceneManager::Of(world).LoadNow(stem);
        } else if (file.starts_with("templates/")) {
            Content::Of(world).FindTemplate(stem);
        } else if (file.starts_with("assets/")) {
            Content::Of(world).FindAsset(stem, typeid(Asset));
        } else if (file.starts_with("input/")) {
            // Takes the full path, not a stem. No frame is stepped afterwards, so an entry due at
            // frame 1 must be refused while the script is being read, not when its frame comes.
            PlayInputScript(world, folder / file);
        }
    } catch (const DataError& e) {
        // Only DataError counts as a refusal. Another exception type leaves this function and
        // fails the test.
        return e.what();
    }
    // Contains none of the expected texts, so a bad file that loads without complaint fails its
    // row and shows this word as the message.
    return "accepted";
}

TEST(DataFiles, EveryKindRefusesBadFilesNamingTheFileEntryAndField) {
    // Left open inside the component, so a row adds the faulty field and closes it. A template row
    // ends with }]} because the object is the whole file; a scene row wraps it in an objects list
    // and needs }]}]}.
    const std::string body = R"({"name": "X", "components": [{"type": "Rigidbody", )";
    // The first entry connects the device that the second one addresses, so the fault lies in the
    // second. Script entries are counted from 1, hence "entry 2" in the messages.
    const std::string device =
        R"([{"frame": 0, "connect": "l", "preset": "LeftController"}, {"frame": 1, "device": "l", )";
    // Left open inside the first map's action list. Maps, actions and bindings are counted from 0
    // in the messages, unlike script entries: maps[0].actions[0].
    const std::string action =
        R"({"type": "InputActionAsset", "maps": [{"name": "P", "actions": [)";
    // The two oversized numbers test different stages. 1e400 is beyond even a double, so the
    // parser rejects the document and no field can be named. 1e39 fits a double but exceeds the
    // float maximum of about 3.4e38, so it parses and is refused at its field. Likewise 3000000000
    // is a whole number, but past the 2147483647 of a 32-bit int.
    const BadFile cases[] = {
        // scenes
        {"scenes/Bad.json", R"({"objects": [)" + body + R"("mas": 1}]}]})",
         "Bad.json: object 'X', component 'Rigidbody', field 'mas': no such field"},
        {"scenes/Bad.json", R"({"objects": [)" + body + R"("mass": "heavy"}]}]})",
         "component 'Rigidbody', field 'mass': expected a number, found \"heavy\""},
        {"scenes/Bad.json", R"({"objects": [)" + body + R"("solverIterations": 3000000000}]}]})",
         "field 'solverIterations': expected a whole number from -2147483648 to 2147483647"},
        {"scenes/Bad.json", R"({"objects": [)" + body + R"("mass": 1e400}]}]})",
         "Bad.json: not valid JSON"},
        {"scenes/Bad.json", R"({"objects": [)" + body + R"("mass": 1e39}]}]})",
         "field 'mass': expected a number within float range"},
        {"scenes/Bad.json", R"({"objects": [)" + body + R"("interpolation": "Smooth"}]}]})",
         "field 'interpolation': unknown value \"Smooth\" (one of: None, Interpolate, "
         "Extrapolate)"},
        {"scenes/Bad.json", R"({"objects": [)" + DeepChildren() + "]}", "nested deeper than"},
        {"scenes/Bad.json", R"({"objects": [{"name": "X", "tag": )" + Deep() + "}]}",
         "Bad.json: nested deeper than 256 levels"},
        // templates
        {"templates/Bad.json", R"({"name": "X", "colour": 1})", "an object has no key \"colour\""},
        {"templates/Bad.json", body + R"("useGravity": "yes"}]})",
         "Bad.json: object 'X', component 'Rigidbody', field 'useGravity': expected true or "
         "false"},
        {"templates/Bad.json", R"({"name": "X", "position": [0, 1e39, 0]})",
         "object 'X', field 'position': expected a number within float range"},
        {"templates/Bad.json", body + R"("collisionDetectionMode": 7}]})",
         "field 'collisionDetectionMode': no value 7"},
        {"templates/Bad.json", R"({"name": "X", "scale": )" + Deep() + "}",
         "nested deeper than 256 levels"},
        // asset kinds
        {"assets/audio/Bad.json", R"({"length": 1, "loop": true})",
         "Bad.json: asset 'Bad': \"AudioClip\" has no field \"loop\""},
        {"assets/audio/Bad.json", R"({"length": "long"})",
         "asset 'Bad', field 'length': expected a number"},
        {"assets/audio/Bad.json", R"({"length": 1e39})",
         "asset 'Bad', field 'length': expected a number within float range"},
        {"assets/audio/Bad.json", R"({"length": 1e400})", "Bad.json: not valid JSON"},
        {"assets/physics/Bad.json", R"({"frictionCombine": "Sum"})",
         "asset 'Bad', field 'frictionCombine': unknown value \"Sum\" (one of: Average, "
         "Multiply, Minimum, Maximum)"},
        {"assets/physics/Bad.json", R"({"bounceCombine": 4})",
         "asset 'Bad', field 'bounceCombine': no value 4"},
        {"assets/physics/Bad.json", R"({"bounciness": -1e39})",
         "asset 'Bad', field 'bounciness': expected a number within float range"},
        {"assets/materials/Bad.json", R"({"colour": [1, 0, 0]})",
         "asset 'Bad': \"Material\" has no field \"colour\""},
        {"assets/materials/Bad.json", R"({"floats": {"_Glossiness": 1e39}})",
         "asset 'Bad', field 'floats._Glossiness': expected a number within float range"},
        {"assets/materials/Bad.json", R"({"floats": )" + Deep() + "}",
         "nested deeper than 256 levels"},
        {"assets/meshes/Bad.json", R"({"grid": {"cellsX": 3000000000, "cellsZ": 1}})",
         "asset 'Bad', field 'grid.cellsX': expected a whole number from"},
        {"assets/meshes/Bad.json", R"({"grid": {"cellsX": 2.5, "cellsZ": 1}})",
         "field 'grid.cellsX': expected a whole number, found 2.5"},
        {"assets/meshes/Bad.json", R"({"box": [1, 1e39, 1]})",
         "asset 'Bad', field 'box': expected a number within float range"},
        {"assets/Bad.json", R"({"type": "Sound", "length": 1})",
         "asset 'Bad', field 'type': unknown asset kind \"Sound\""},
        // input-action assets
        {"assets/input/Bad.json", action + R"({"name": "A", "bindngs": []}]}]})",
         "asset 'Bad', field 'maps[0].actions[0]': \"InputActionData\" has no field \"bindngs\""},
        {"assets/input/Bad.json", action + R"({"name": "A", "bindings": "<Mouse>/delta"}]}]})",
         "field 'maps[0].actions[0].bindings': expected a list"},
        {"assets/input/Bad.json", action + R"({"name": "A", "type": "Toggle"}]}]})",
         "field 'maps[0].actions[0].type': unknown value \"Toggle\" (one of: Value, Button, "
         "PassThrough)"},
        {"assets/input/Bad.json", action + R"({"name": "A", "type": 3}]}]})",
         "field 'maps[0].actions[0].type': no value 3"},
        {"assets/input/Bad.json", action + R"({"name": "A", "bindings": [{"path": "<Keyboard>/w",
            "interactions": "hold"}]}]}]})",
         "field 'maps[0].actions[0].bindings[0]': \"InputBindingData\" has no field "
         "\"interactions\""},
        {"assets/input/Bad.json", action + R"({"name": "A", "bindings": )" + Deep() + "}]}]}",
         "nested deeper than 256 levels"},
        // input scripts
        {"input/Bad.json", R"([{"frame": 1, "focus": true, "why": "x"}])",
         "Bad.json: entry 1 (\"focus\"): unknown key \"why\""},
        {"input/Bad.json", R"([{"frame": 1, "focus": "yes"}])",
         "entry 1 (\"focus\"): \"focus\" must be true or false"},
        {"input/Bad.json", R"([{"frame": 1e30, "focus": true}])",
         "entry 1 (\"focus\"), field 'frame': expected a whole number from 0"},
        {"input/Bad.json", R"([{"at": 1e400, "focus": true}])", "Bad.json: not valid JSON"},
        {"input/Bad.json", device + R"("pose": {"position": [1e39, 0, 0]}}])",
         "entry 2 (\"device\"), field 'devicePosition': expected a number within float range"},
        {"input/Bad.json", R"([{"frame": 1, "keyDown": "Hyper"}])",
         "entry 1 (\"keyDown\"): unknown key \"Hyper\""},
        {"input/Bad.json", device + R"("set": {"trigger": )" + Deep() + "}}]",
         "Bad.json: nested deeper than 256 levels"},
        // the project
        {"project.json", R"({"defaultScene": "A", "layer": {}})",
         "project.json: \"ProjectFile\" has no field \"layer\""},
        {"project.json", R"({"defaultScene": 3})",
         "project.json: field 'defaultScene': expected a string, found 3"},
        {"project.json", R"({"layers": {"32": "Far"}})",
         "project.json: field 'layers.32': expected a layer number from 0 to 31"},
        {"project.json", R"({"layers": {"8": 1e400}})", "project.json: not valid JSON"},
        {"project.json", R"({"layers": {"8": )" + Deep() + "}}",
         "project.json: nested deeper than 256 levels"},
    };
    const fs::path folder =
        fs::temp_directory_path() /
        ("vexa-data-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    for (const BadFile& c : cases) {
        // Many rows share a file name, so the text tells them apart. It is cut at 120 characters
        // because the nested rows run to hundreds; substr takes shorter texts whole.
        SCOPED_TRACE(c.file + ": " + c.text.substr(0, 120));
        // All rows use the same folder, so the previous row's file must go first: a leftover bad
        // project.json would be refused before the next row's file was read. Removing a folder
        // that does not exist is no error, which covers the first row.
        fs::remove_all(folder);
        // An output stream does not create folders, and without this the write below would fail
        // silently. For project.json the parent is the folder itself.
        fs::create_directories((folder / c.file).parent_path());
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before it is read back.
        std::ofstream(folder / c.file) << c.text;
        const std::string message = Failure(folder, c.file);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find(fs::path(c.file).filename().string()), std::string::npos) << message;
        // The deeply nested rows are over 600 characters long, so a message that quoted the whole
        // value would break this bound.
        EXPECT_LT(message.size(), 300u) << "messages quote short excerpts only";
    }
    // Reached even when rows have failed, since the EXPECT checks above do not end the loop.
    fs::remove_all(folder);
}

}  // namespace
}  // namespace engine
