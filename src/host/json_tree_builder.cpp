/*
 * Parses JSON through nlohmann's SAX interface into a tree, moving each parsed string into the
 * tree instead of copying it. Each scalar event goes through place, which puts the value at the
 * top, at the end of the innermost open array, or into the member slot that the last key created.
 * open_ is a stack of pointers to the containers being filled. key sets member, and the next value
 * or container overwrites that slot.
 */
#include "host/json_tree_builder.h"

#include <utility>
#include <vector>

using nlohmann::json;

namespace {

class TreeBuilder : public nlohmann::json_sax<json> {
 public:
  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(number_integer_t value) override { return add(value); }
  bool number_unsigned(number_unsigned_t value) override { return add(value); }
  bool number_float(number_float_t value, const string_t&) override { return add(value); }
  bool string(string_t& value) override { return add(std::move(value)); }
  bool binary(binary_t& value) override { return add(json::binary(std::move(value))); }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool key(string_t& name) override {
    // operator[] creates the member as null and returns a reference, so the pointer names the slot
    // that the following value event fills.
    member = &(*open_.back())[std::move(name)];
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }
  // Returning false stops the parser, so sax_parse returns false and the caller gets nullopt.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  json tree;

 private:
  // Puts `value` where the parser is: the whole tree, an array's next element, or the member
  // whose key came last.
  template <typename Value>
  json* place(Value&& value) {
    if (open_.empty()) {
      // A top-level scalar or container becomes the whole tree. Later events fill it through the
      // pointers in open_.
      tree = json(std::forward<Value>(value));
      return &tree;
    }
    if (open_.back()->is_array()) {
      auto& elements = open_.back()->get_ref<json::array_t&>();
      // Only the innermost container gets new elements, so a reallocation here never moves a
      // container whose pointer is still in open_.
      elements.emplace_back(std::forward<Value>(value));
      return &elements.back();
    }
    *member = json(std::forward<Value>(value));
    return member;
  }
  template <typename Value>
  bool add(Value&& value) {
    place(std::forward<Value>(value));
    return true;
  }
  bool open(json&& container) {
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  std::vector<json*> open_;  // the arrays and objects being filled, innermost last
  json* member = nullptr;
};

}  // namespace

std::optional<json> parseJsonMovingStrings(std::string_view text) {
  TreeBuilder builder;
  if (!json::sax_parse(text, &builder)) return std::nullopt;
  return std::move(builder.tree);
}
