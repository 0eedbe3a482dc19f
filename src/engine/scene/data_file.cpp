/*
 * Reads JSON text into a tree of DataValues and gives access to it through DataFields, which carry
 * the file, object and path that an error message names. The parser sends events to TreeBuilder,
 * whose stack holds one entry for each object or list still being read; a finished one moves into
 * its parent, and the outermost becomes the root. Parse errors and fields of the wrong shape are
 * thrown as DataError, while read_text_file and colour_from_hex report failure in their return
 * value. A DataField points at its value without owning it, so the tree must outlive its fields.
 */
#include "engine/scene/data_file.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/number_text.h"

namespace curbside {

namespace {

// Leaves out the dot at the top level: "" and "cars" give "cars", and "cars[2]" and "name" give
// "cars[2].name".
std::string join_key(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string join_index(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

void write_text(std::string& out, const std::string& s) {
    out += '"';
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Builds a DataValue from the parser's events and keeps the path of the value being read,
// so that a number too large for a double is refused with its field named.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit TreeBuilder(const std::string& file) : file_(file) {}

    bool null() override { return put(DataValue()); }
    bool boolean(bool val) override { return put(DataValue::boolean(val)); }
    bool number_integer(number_integer_t val) override { return put(DataValue::integer(val)); }
    bool number_unsigned(number_unsigned_t val) override {
        // The parser reports integers without a minus sign as unsigned. Those above 2^63 - 1 do
        // not fit a long long, so they are kept as a double, which may round their last digits.
        if (val > static_cast<number_unsigned_t>(std::numeric_limits<long long>::max())) {
            return put(DataValue::number(static_cast<double>(val)));
        }
        return put(DataValue::integer(static_cast<long long>(val)));
    }
    bool number_float(number_float_t val, const string_t& /*text*/) override {
        return put(DataValue::number(val));
    }
    bool string(string_t& val) override {
        // A scene names its objects; a refusal deep inside one names the nearest.
        if (!open_.empty() && open_.back().value.is_object() && open_.back().key == "name") {
            // Copies the text, because the return below moves it into the tree.
            open_.back().name = val;
        }
        return put(DataValue::text(std::move(val)));
    }
    bool binary(binary_t& /*val*/) override { return false; }  // JSON text has none
    bool start_object(std::size_t /*elements*/) override { return open(DataValue::object()); }
    bool key(string_t& val) override {
        Open& top = open_.back();
        // Earlier members joined the object when their values ended, so the second "a" of
        // {"a":1,"a":2} is found here. The lookup has to come before val is moved from.
        bool twice = top.value.find(val) != nullptr;
        // Stored before the error is built, since path() reads the key from this entry.
        top.key = std::move(val);
        if (twice) {
            error_ = file_ + ": field '" + path() + "': the key '" + top.key + "' appears twice";
            return false;
        }
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t /*elements*/) override { return open(DataValue::list()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t /*position*/, const std::string& token,
                     const nlohmann::detail::exception& ex) override {
        // The library's code for a number that overflows a double, such as 1e999. Its syntax is
        // valid, so the message names the field instead of calling the JSON broken.
        if (ex.id == 406) {
            std::string at = path();
            error_ = file_ + (at.empty() ? "" : ": field '" + at + "'") + ": the number " + token +
                     " is beyond the range of a double-precision number";
        } else {
            std::string what = ex.what();
            // Drops the library's "[json.exception.parse_error.101] " tag.
            if (size_t end = what.find("] "); !what.empty() && what[0] == '[' && end != what.npos) {
                what = what.substr(end + 2);
            }
            error_ = file_ + ": not valid JSON: " + what;
        }
        return false;
    }

    DataValue take_root() { return std::move(root_); }
    const std::string& error() const { return error_; }

  private:
    struct Open {
        DataValue value;
        std::string key;   // of the member being read, in an object
        std::string name;  // its "name", once read
    };

    // The path of the value the parser is at.
    std::string path() const {
        std::string out;
        for (const Open& o : open_) {
            // A list holds its finished items, so its size is the index of the one being read:
            // after two items the path ends in [2].
            out = o.value.is_object() ? join_key(out, o.key) : join_index(out, o.value.size());
        }
        return out;
    }

    bool put(DataValue v) {
        if (open_.empty()) {
            // With nothing open, the value is the whole document.
            root_ = std::move(v);
        } else if (open_.back().value.is_object()) {
            // Moving the key out of the entry is fine, since the next member's key event sets it
            // again.
            open_.back().value.add_member(std::move(open_.back().key), std::move(v));
        } else {
            open_.back().value.push_back(std::move(v));
        }
        return true;
    }

    // Each level of the tree costs stack wherever it is read, copied or freed, so the depth
    // is capped here, before any of that.
    bool open(DataValue v) {
        // The stack's size is the current depth, so kMaxDataDepth levels are accepted and the next
        // one ends the parse.
        if (open_.size() >= kMaxDataDepth) {
            std::string at = path();
            if (at.size() > 80) {
                // Keeps the first 38 and the last 39 characters around the dots, which makes 80 in
                // all, so both the outer field and the innermost one stay readable.
                at = at.substr(0, 38) + "..." + at.substr(at.size() - 39);
            }
            std::string object;
            // Searches from the innermost level outwards. A name counts only if it was read before
            // the value that nests too deep, as later members are not known yet.
            for (auto o = open_.rbegin(); o != open_.rend() && object.empty(); ++o) {
                object = o->name;
            }
            error_ = file_ + (object.empty() ? "" : ": object '" + object + "'") + ": field '" +
                     at + "': nested deeper than " + std::to_string(kMaxDataDepth) +
                     " levels of objects and lists";
            return false;
        }
        open_.push_back({std::move(v), {}, {}});
        return true;
    }

    bool close() {
        // Takes the value out before pop_back destroys its entry; put must run after the pop, so
        // that it sees the parent on top of the stack.
        DataValue done = std::move(open_.back().value);
        open_.pop_back();
        return put(std::move(done));
    }

    // Refers to the caller's string, which must live as long as the builder.
    const std::string& file_;
    std::vector<Open> open_;
    DataValue root_;
    std::string error_;
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

// --- DataValue ------------------------------------------------------------------------------

DataValue DataValue::boolean(bool b) {
    DataValue v;
    v.kind_ = Kind::Bool;
    v.bool_ = b;
    return v;
}

DataValue DataValue::integer(long long i) {
    DataValue v;
    v.kind_ = Kind::Integer;
    v.integer_ = i;
    return v;
}

DataValue DataValue::number(double d) {
    DataValue v;
    v.kind_ = Kind::Number;
    v.number_ = d;
    return v;
}

DataValue DataValue::text(std::string s) {
    DataValue v;
    v.kind_ = Kind::Text;
    v.text_ = std::move(s);
    return v;
}

DataValue DataValue::list() {
    DataValue v;
    v.kind_ = Kind::List;
    return v;
}

DataValue DataValue::object() {
    DataValue v;
    v.kind_ = Kind::Object;
    return v;
}

// Searches the members in file order. The pointer leads into members_, so adding a member
// afterwards can leave it dangling.
const DataValue* DataValue::find(std::string_view key) const {
    for (const Member& m : members_) {
        if (m.key == key) {
            return &m.value;
        }
    }
    return nullptr;
}

size_t DataValue::size() const {
    return kind_ == Kind::Object ? members_.size() : kind_ == Kind::List ? items_.size() : 0;
}

// The value must have been made by list(): size and write look at items_ for that kind alone.
void DataValue::push_back(DataValue v) {
    items_.push_back(std::move(v));
}

// Does not look for an equal key. TreeBuilder refuses duplicates before they get here; with two
// equal keys, find would return the first.
void DataValue::add_member(std::string key, DataValue v) {
    members_.push_back({std::move(key), std::move(v)});
}

// Writes compact JSON without spaces, members in the order they were added. It calls itself once
// per level, so the depth cap on parsed trees also bounds the stack used here.
void DataValue::write(std::string& out) const {
    switch (kind_) {
        case Kind::Null:
            out += "null";
            break;
        case Kind::Bool:
            out += bool_ ? "true" : "false";
            break;
        case Kind::Integer:
            out += std::to_string(integer_);
            break;
        case Kind::Number: {
            char buf[32];
            auto res = decimal_to_chars(buf, buf + sizeof buf, number_);
            // The text ends at res.ptr; the rest of buf is not initialised.
            out.append(buf, res.ptr);
            break;
        }
        case Kind::Text:
            write_text(out, text_);
            break;
        case Kind::List:
            out += '[';
            for (size_t i = 0; i < items_.size(); ++i) {
                if (i) {
                    out += ',';
                }
                items_[i].write(out);
            }
            out += ']';
            break;
        case Kind::Object:
            out += '{';
            for (size_t i = 0; i < members_.size(); ++i) {
                if (i) {
                    out += ',';
                }
                write_text(out, members_[i].key);
                out += ':';
                members_[i].value.write(out);
            }
            out += '}';
            break;
    }
}

std::string DataValue::brief() const {
    std::string text;
    write(text);
    // Text of up to 40 characters stays whole; longer text keeps 37 and the dots, again 40. The
    // cut comes after writing the whole value, so a large list costs its full length first.
    if (text.size() > 40) {
        text = text.substr(0, 37) + "...";
    }
    return text;
}

// --- files ----------------------------------------------------------------------------------

bool read_text_file(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // A file of known size is read straight into the text; anything else (a pipe) in pieces.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        in.seekg(0, std::ios::end);
        std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        if (size >= 0) {
            out.resize(static_cast<size_t>(size));
            in.read(out.data(), size);
            out.resize(static_cast<size_t>(in.gcount()));
            // Accepts the quick read only if the measured size was filled and nothing follows. A
            // file that reports 0 bytes but has content, as under Linux's /proc, fails the peek
            // and is read again in pieces.
            if (in.gcount() == size && in.peek() == std::ifstream::traits_type::eof()) {
                return true;
            }
            // A short read leaves the stream in a failed state, in which seeking back would do
            // nothing.
            in.clear();
            in.seekg(0, std::ios::beg);
        }
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // Replaces whatever the quick attempt left in out. An empty source gives an empty text and
    // still counts as read.
    out = ss.str();
    return true;
}

DataValue parse_data(std::string_view text, const std::string& file) {
    TreeBuilder builder(file);
    if (!nlohmann::json::sax_parse(text, &builder)) {
        // A handler can stop the parse without leaving a message, as binary does; the file is
        // still named then.
        throw DataError{builder.error().empty() ? file + ": not valid JSON" : builder.error()};
    }
    return builder.take_root();
}

DataValue load_data_file(const std::filesystem::path& path) {
    std::string text;
    if (!read_text_file(path, text)) {
        throw DataError{path.string() + ": cannot be read"};
    }
    return parse_data(text, path.string());
}

std::optional<Color> colour_from_hex(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return std::nullopt;
    }
    float parts[4] = {1, 1, 1, 1};
    // Each step reads the two digits after position i: "#ff8000" gives 255, 128 and 0 at i = 0, 2
    // and 4, so red 1, green about 0.502 and blue 0. Without a fourth pair alpha keeps its 1.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int high = hex_digit(text[i + 1]);
        int low = hex_digit(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        parts[i / 2] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

// --- DataField ------------------------------------------------------------------------------

DataField::DataField(const DataValue& value, std::string file, std::string object, std::string path)
    : value_(&value),
      file_(std::make_shared<const std::string>(std::move(file))),
      object_(std::make_shared<const std::string>(std::move(object))),
      path_(std::move(path)) {}

DataField::DataField(const DataValue& value, std::shared_ptr<const std::string> file,
                     std::shared_ptr<const std::string> object, std::string path)
    : value_(&value), file_(std::move(file)), object_(std::move(object)), path_(std::move(path)) {}

// Same value under another object name and path, for messages; children found through the result
// extend the new path.
DataField DataField::relabelled(std::string object, std::string path) const {
    DataField f(*value_, file_, std::make_shared<const std::string>(std::move(object)),
                std::move(path));
    // The constructor does not take the key, so it has to be carried over by hand.
    f.key_ = key_;
    return f;
}

DataField DataField::renamed(std::string path) const {
    DataField f(*value_, file_, object_, std::move(path));
    f.key_ = key_;
    return f;
}

DataField DataField::child(const DataValue& v, std::string path, std::string key) const {
    DataField f(v, file_, object_, std::move(path));
    f.key_ = std::move(key);
    return f;
}

// Always throws. The message leaves out an empty object or path; a full one reads like: cars.json:
// object 'Van': field 'doors[1]': missing.
void DataField::fail(std::string_view what) const {
    std::string msg = *file_;
    if (!object_->empty()) {
        msg += ": object '" + *object_ + "'";
    }
    if (!path_.empty()) {
        msg += ": field '" + path_ + "'";
    }
    throw DataError{msg + ": " + std::string(what)};
}

void DataField::expected(std::string_view what) const {
    fail("expected " + std::string(what) + ", got " + value_->brief());
}

// A member whose value is null counts as present.
bool DataField::has(std::string_view key) const {
    return value_->find(key) != nullptr;
}

std::optional<DataField> DataField::find(std::string_view key) const {
    if (const DataValue* v = value_->find(key)) {
        return child(*v, join_key(path_, key), std::string(key));
    }
    return std::nullopt;
}

DataField DataField::at(std::string_view key) const {
    // Checked first, so that a list or number in this place is reported as the wrong kind of value
    // and not as a missing key.
    if (!value_->is_object()) {
        expected("an object");
    }
    if (std::optional<DataField> f = find(key)) {
        return *f;
    }
    // A field needs some value to point at, so a shared null stands in for the absent one. The
    // temporary child gives the message the path of the missing key, and fail throws, so nothing
    // is returned from here.
    static const DataValue kMissing;
    child(kMissing, join_key(path_, key), std::string(key)).fail("missing");
}

std::vector<DataField> DataField::members() const {
    if (!value_->is_object()) {
        expected("an object");
    }
    std::vector<DataField> out;
    out.reserve(value_->size());
    for (const DataValue::Member& m : value_->members()) {
        out.push_back(child(m.value, join_key(path_, m.key), m.key));
    }
    return out;
}

// Throws at the first key, in file order, that is not listed, which catches misspelt optional
// fields. A value that is not an object is refused by members().
void DataField::only(std::initializer_list<std::string_view> keys) const {
    for (const DataField& m : members()) {
        bool known = false;
        for (std::string_view k : keys) {
            known = known || k == m.key();
        }
        if (!known) {
            std::string list;
            for (std::string_view k : keys) {
                list += (list.empty() ? "" : ", ") + std::string(k);
            }
            m.fail("unknown key '" + m.key() + "' (known keys: " + list + ")");
        }
    }
}

std::vector<DataField> DataField::items() const {
    if (!value_->is_list()) {
        expected("a list");
    }
    std::vector<DataField> out;
    out.reserve(value_->size());
    for (size_t i = 0; i < value_->items().size(); ++i) {
        // List items have no key; their index shows in the path alone.
        out.push_back(child(value_->items()[i], join_index(path_, i), {}));
    }
    return out;
}

bool DataField::boolean() const {
    if (!value_->is_bool()) {
        expected("true or false");
    }
    return value_->as_bool();
}

double DataField::number() const {
    if (!value_->is_number()) {
        expected("a number");
    }
    return value_->as_number();
}

float DataField::number32() const {
    double d = number();
    // Compared as a double before the cast, because converting a value beyond float's range is
    // undefined: 1e39 is refused here. Within the range, digits beyond a float's precision are
    // rounded away.
    if (std::abs(d) > std::numeric_limits<float>::max()) {
        expected("a number within the range of a 32-bit float");
    }
    return static_cast<float>(d);
}

int DataField::int32() const {
    // The range is tested before narrowing, so 3000000000 is refused and does not wrap to a
    // negative number.
    if (!value_->is_integer() || value_->as_integer() < std::numeric_limits<int>::min() ||
        value_->as_integer() > std::numeric_limits<int>::max()) {
        expected("a 32-bit integer");
    }
    return static_cast<int>(value_->as_integer());
}

const std::string& DataField::text() const {
    if (!value_->is_text()) {
        expected("a text");
    }
    return value_->as_text();
}

Color DataField::colour() const {
    constexpr std::string_view kColour =
        "a colour \"#rrggbb\", \"#rrggbbaa\", [r, g, b] or [r, g, b, a]";
    if (value_->is_text()) {
        if (std::optional<Color> c = colour_from_hex(value_->as_text())) {
            return *c;
        }
        // A text is the right kind of value with the wrong content, so it gets its own message
        // about the digits.
        fail(value_->brief() +
             " is not a colour: expected \"#rrggbb\" or \"#rrggbbaa\" with the hex digits "
             "0-9 and a-f");
    }
    if (!value_->is_list() || (value_->size() != 3 && value_->size() != 4)) {
        expected(kColour);
    }
    std::vector<DataField> parts = items();
    // Parts are taken as written, neither scaled nor clamped: full red is [1, 0, 0], the same as
    // "#ff0000". Reading them through items() makes an error name the part, such as color[1].
    Color c{parts[0].number32(), parts[1].number32(), parts[2].number32(), 1.0f};
    if (parts.size() == 4) {
        c.a = parts[3].number32();
    }
    return c;
}

void check_format(const DataField& top, int version) {
    // Comes before at(), whose own message would not say that the top of the file is at fault.
    if (!top.value().is_object()) {
        top.expected("a JSON object at the top");
    }
    DataField format = top.at("format");
    if (!format.value().is_integer()) {
        format.expected("the file format version, an integer");
    }
    // The version must match exactly, so older formats are refused as well as newer ones.
    if (format.value().as_integer() != version) {
        format.fail("format " + std::to_string(format.value().as_integer()) +
                    " is not supported (this game reads format " + std::to_string(version) + ")");
    }
}

}  // namespace curbside
