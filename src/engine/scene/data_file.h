// The one reader of the game's data files (scenes, templates, materials, ad settings): a JSON
// file becomes a DataValue tree, and a DataField walks that tree by field path, checking the
// kind of each field, so that every refusal names the file, the object, the field and what
// was expected. No JSON type is seen outside this file's .cpp.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace curbside {

// A refusal of a data file. The message names the file and the field at fault.
struct DataError {
    std::string message;
};

// One value of a data file. An object keeps its members in the order of the file.
class DataValue {
  public:
    enum class Kind { Null, Bool, Integer, Number, Text, List, Object };
    struct Member;

    DataValue() = default;
    static DataValue boolean(bool b);
    static DataValue integer(long long i);
    static DataValue number(double d);
    static DataValue text(std::string s);
    static DataValue list();
    static DataValue object();

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    bool is_bool() const { return kind_ == Kind::Bool; }
    bool is_integer() const { return kind_ == Kind::Integer; }
    // An integer or a number with a fraction or an exponent.
    bool is_number() const { return kind_ == Kind::Integer || kind_ == Kind::Number; }
    bool is_text() const { return kind_ == Kind::Text; }
    bool is_list() const { return kind_ == Kind::List; }
    bool is_object() const { return kind_ == Kind::Object; }

    bool as_bool() const { return bool_; }
    long long as_integer() const { return integer_; }
    double as_number() const { return kind_ == Kind::Integer ? double(integer_) : number_; }
    const std::string& as_text() const { return text_; }
    const std::vector<DataValue>& items() const { return items_; }
    const std::vector<Member>& members() const { return members_; }
    // The member named `key` of an object, or nothing.
    const DataValue* find(std::string_view key) const;
    // Members of an object, items of a list, 0 for anything else.
    size_t size() const;

    void push_back(DataValue v);
    void add_member(std::string key, DataValue v);

    // The value as compact JSON, cut short after 40 characters: what messages quote.
    std::string brief() const;

  private:
    void write(std::string& out) const;

    Kind kind_ = Kind::Null;
    bool bool_ = false;
    long long integer_ = 0;
    double number_ = 0;
    std::string text_;
    std::vector<DataValue> items_;
    std::vector<Member> members_;
};

struct DataValue::Member {
    std::string key;
    DataValue value;
};

// How deep objects and lists may nest in a data file (the shipped files use 15 levels).
inline constexpr size_t kMaxDataDepth = 100;

// Reads a whole file; false when it cannot be read.
bool read_text_file(const std::filesystem::path& path, std::string& out);

// Parses JSON text. Throws DataError naming `file` for text that is not JSON, for a key that
// appears twice in one object, for a number beyond the range of a double and for values nested
// deeper than kMaxDataDepth (with the field).
DataValue parse_data(std::string_view text, const std::string& file);

// Reads and parses a file; throws DataError when it cannot be read or parsed.
DataValue load_data_file(const std::filesystem::path& path);

// "#rrggbb" or "#rrggbbaa" as a colour, or nothing for any other text.
std::optional<Color> colour_from_hex(std::string_view text);

// A value of a data file with where it sits: the file, the object it describes (scene files
// name their objects) and the path of the field ("mediation.rewarded.ready", "tints[1]").
// Each reading refuses a value of the wrong kind with a DataError naming all three.
class DataField {
  public:
    DataField(const DataValue& value, std::string file, std::string object = {},
              std::string path = {});

    const DataValue& value() const { return *value_; }
    const std::string& file() const { return *file_; }
    const std::string& object() const { return *object_; }
    const std::string& path() const { return path_; }
    // The key of a member of an object, empty for the top and for list items.
    const std::string& key() const { return key_; }

    // The same value under another object and field path: a scene names a component's
    // fields by its type ("Probe.label"), not by their place in the file.
    DataField relabelled(std::string object, std::string path) const;
    DataField renamed(std::string path) const;

    [[noreturn]] void fail(std::string_view what) const;
    // Fails with "expected <what>, got <the value>".
    [[noreturn]] void expected(std::string_view what) const;

    // --- an object's members ---
    bool has(std::string_view key) const;
    std::optional<DataField> find(std::string_view key) const;
    // A member that must be there.
    DataField at(std::string_view key) const;
    // Every member, in the order of the file; refuses anything but an object.
    std::vector<DataField> members() const;
    // Refuses anything but an object, and any member not named in `keys`.
    void only(std::initializer_list<std::string_view> keys) const;

    // --- a list's items ---
    std::vector<DataField> items() const;

    // --- plain values ---
    bool boolean() const;
    double number() const;
    // A number that fits a 32-bit float.
    float number32() const;
    int int32() const;
    const std::string& text() const;
    // "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a].
    Color colour() const;

  private:
    DataField child(const DataValue& v, std::string path, std::string key) const;
    DataField(const DataValue& value, std::shared_ptr<const std::string> file,
              std::shared_ptr<const std::string> object, std::string path);

    const DataValue* value_;
    // Every field of a file shares its file's and its object's names: a walk over thousands
    // of fields copies no text but their paths.
    std::shared_ptr<const std::string> file_;
    std::shared_ptr<const std::string> object_;
    std::string path_;
    std::string key_;
};

// Refuses a file whose "format" is missing or is not `version`.
void check_format(const DataField& top, int version);

// Loads `path` and reads it with `read(const DataField& top) -> T`: the value read, or the
// message of the first refusal, so that a bad file is refused whole.
template <class T, class Read>
std::variant<T, std::string> read_data_file(const std::filesystem::path& path, Read&& read) {
    try {
        DataValue doc = load_data_file(path);
        return read(DataField(doc, path.string()));
    } catch (const DataError& e) {
        return e.message;
    }
}

}  // namespace curbside
