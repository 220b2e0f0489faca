#pragma once

// One reader for every data file: scenes and templates (scene_loader.cpp), assets, input scripts,
// input-action assets and project.json all read their values through a LoadContext, so numbers are
// checked, unknown keys refused and messages written in one place and one style:
//   "content/assets/physics.json: asset 'Ice', field 'bounciness': expected a number, found "x""

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/scene/field_traits.h"
#include "engine/scene/type_registry.h"

namespace engine {

class Content;

// Parses JSON text. A DataError names the file when the text is not JSON, holds a number beyond
// a double's range (1e400), or nests deeper than LoadContext::kMaxDocumentDepth.
nlohmann::json ParseJson(std::string_view text, const std::string& file);
// Reads and parses a JSON file the same way; a DataError names the file when it can't.
nlohmann::json ReadJsonFile(const std::filesystem::path& file);

// The loading context of a data file that is not a scene: the file, the entry being read (an
// asset, a script entry, an action map) and the field. With a Content it resolves references to
// assets and templates by name; event-list listeners belong to scenes and fail here.
class DataReader : public LoadContext {
public:
    explicit DataReader(std::string file, Content* content = nullptr)
        : file_(std::move(file)), content_(content) {}

    const std::string& File() const { return file_; }
    // "asset 'Punch'", "entry 3 (\"device\")"; empty for the file as a whole.
    void SetEntry(std::string entry) { entry_ = std::move(entry); }
    const std::string& Entry() const { return entry_; }

    [[noreturn]] void Fail(std::string_view what) const override;
    Object* Resolve(const nlohmann::json& reference, RefKind kind, std::type_index wanted,
                    bool (*accepts)(Object*)) override;
    void Bind(PersistentCall& call, const nlohmann::json& entry) override;

    // Reads one value as the field `field` (checked as a T: range, kind, enumeration names).
    template <class T>
    void Read(T& out, const nlohmann::json& value, std::string_view field) {
        Scope scope(*this, field);
        FieldTraits<T>::Read(out, value, *this);
    }
    template <class T>
    T Read(const nlohmann::json& value, std::string_view field) {
        T out{};
        Read(out, value, field);
        return out;
    }
    // Reads a registered record (VEXA_RECORD) from an object; keys it has no field of fail,
    // except those in `skip`.
    template <class T>
    void ReadRecord(T& out, const nlohmann::json& value,
                    std::initializer_list<std::string_view> skip = {}) {
        const TypeInfo* type = TypeRegistry::Get().Find(typeid(T));
        if (!type) Fail("this kind of value can't be set from data");
        detail::ReadFields(*type, &out, value, *this, skip);
    }

private:
    std::string file_;
    std::string entry_;
    Content* content_;
};

}  // namespace engine
