#include "engine/canonical_xml.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

std::string_view view(const xmlChar* text) {
  return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

constexpr std::string_view kXmlPrefix = "xml";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// Canonical XML refuses relative namespace URIs: an absolute one starts with a scheme.
bool isRelativeUri(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  return !uri.empty() && (colon == std::string_view::npos || colon == 0 || uri.find_first_of("/?#") < colon);
}

// Escapes of character data and of attribute values, by byte; empty where the byte stands as is.
using EscapeTable = std::array<std::string_view, 256>;

constexpr EscapeTable makeEscapes(bool attribute) {
  EscapeTable table{};
  table['&'] = "&amp;";
  table['<'] = "&lt;";
  table['\r'] = "&#xD;";
  if (attribute) {
    table['"'] = "&quot;";
    table['\t'] = "&#x9;";
    table['\n'] = "&#xA;";
  } else {
    table['>'] = "&gt;";
  }
  return table;
}

constexpr EscapeTable kTextEscapes = makeEscapes(false);
constexpr EscapeTable kAttributeEscapes = makeEscapes(true);

struct Attribute {
  std::string_view namespaceUri;
  std::string_view localName;
  const xmlAttr* node;

  bool operator<(const Attribute& other) const {
    return namespaceUri != other.namespaceUri ? namespaceUri < other.namespaceUri : localName < other.localName;
  }
};

struct Declaration {
  std::string_view prefix;  // empty for the default namespace
  std::string_view uri;

  bool operator<(const Declaration& other) const { return prefix < other.prefix; }
};

class CanonicalWriter {
 public:
  CanonicalWriter(Comments comments, CanonicalSink& sink) : comments(comments), sink(sink) {}
  CanonicalWriter(const CanonicalWriter&) = delete;
  CanonicalWriter& operator=(const CanonicalWriter&) = delete;
  ~CanonicalWriter() { flush(); }

  bool document(const xmlDoc* document) {
    bool afterRoot = false;
    for (const xmlNode* child = document->children; child != nullptr; child = child->next) {
      if (child->type == XML_ELEMENT_NODE) {
        if (!element(child, false)) return false;
        afterRoot = true;
      } else if (child->type == XML_PI_NODE || (child->type == XML_COMMENT_NODE && comments == Comments::With)) {
        if (afterRoot) put("\n");
        leaf(child);
        if (!afterRoot) put("\n");
      }
    }
    return true;
  }

  bool subtree(const xmlNode* apex) { return apex->type == XML_ELEMENT_NODE && element(apex, true); }

 private:
  static constexpr std::size_t kFlushSize = 64 * 1024;

  void put(std::string_view piece) {
    buffer.append(piece);
    if (buffer.size() >= kFlushSize) flush();
  }

  void flush() {
    if (!buffer.empty()) sink.write(buffer);
    buffer.clear();
  }

  void escaped(std::string_view text, const EscapeTable& escapes) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::string_view escape = escapes[static_cast<unsigned char>(text[i])];
      if (escape.empty()) continue;
      put(text.substr(start, i - start));
      put(escape);
      start = i + 1;
    }
    put(text.substr(start));
  }

  std::string_view boundUri(std::string_view prefix) const {
    const auto found = inScope.find(prefix);
    return found == inScope.end() || found->second.empty() ? std::string_view() : found->second.back();
  }

  // Whether `ns` is the namespace its prefix names where the node is written.
  bool isBound(const xmlNs* ns) const {
    if (ns == nullptr) return boundUri({}).empty();
    const std::string_view prefix = view(ns->prefix);
    return prefix == kXmlPrefix || boundUri(prefix) == view(ns->href);
  }

  // The declarations on `node` that change what is in scope, entered into scope; for the apex
  // every declaration in scope on it.
  bool declarations(const xmlNode* node, bool apex, std::vector<Declaration>& written,
                    std::vector<std::string_view>& entered) {
    std::vector<Declaration> own;
    std::unordered_set<std::string_view> seen;  // the nearest declaration of a prefix wins
    for (const xmlNode* holder = node; holder != nullptr && holder->type == XML_ELEMENT_NODE;
         holder = apex ? holder->parent : nullptr) {
      for (const xmlNs* ns = holder->nsDef; ns != nullptr; ns = ns->next) {
        const Declaration declaration{view(ns->prefix), view(ns->href)};
        if (declaration.prefix != kXmlPrefix && seen.insert(declaration.prefix).second) own.push_back(declaration);
      }
    }
    for (const Declaration& declaration : own) {
      if (isRelativeUri(declaration.uri)) return false;
      const bool unchanged = boundUri(declaration.prefix) == declaration.uri;
      inScope[declaration.prefix].push_back(declaration.uri);
      entered.push_back(declaration.prefix);
      if (!unchanged) written.push_back(declaration);
    }
    std::sort(written.begin(), written.end());
    return true;
  }

  // The element's attributes in canonical order; the apex also inherits the xml: attributes
  // of its ancestors that it does not carry itself.
  bool attributes(const xmlNode* node, bool apex, std::vector<Attribute>& sorted) const {
    std::unordered_set<std::string_view> xmlAttributes;  // the nearest xml: attribute of a name wins
    for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
      if (attribute->ns != nullptr && !isBound(attribute->ns)) return false;
      const std::string_view uri = attribute->ns == nullptr ? std::string_view() : view(attribute->ns->href);
      if (uri == kXmlNamespace) xmlAttributes.insert(view(attribute->name));
      sorted.push_back({uri, view(attribute->name), attribute});
    }
    for (const xmlNode* ancestor = apex ? node->parent : nullptr;
         ancestor != nullptr && ancestor->type == XML_ELEMENT_NODE; ancestor = ancestor->parent) {
      for (const xmlAttr* attribute = ancestor->properties; attribute != nullptr; attribute = attribute->next) {
        if (attribute->ns == nullptr || view(attribute->ns->href) != kXmlNamespace) continue;
        if (xmlAttributes.insert(view(attribute->name)).second) {
          sorted.push_back({kXmlNamespace, view(attribute->name), attribute});
        }
      }
    }
    std::sort(sorted.begin(), sorted.end());
    return true;
  }

  void qualifiedName(const xmlNs* ns, const xmlChar* name) {
    if (ns != nullptr && ns->prefix != nullptr) {
      put(view(ns->prefix));
      put(":");
    }
    put(view(name));
  }

  bool attributeValue(const xmlAttr* attribute) {
    for (const xmlNode* part = attribute->children; part != nullptr; part = part->next) {
      if (part->type != XML_TEXT_NODE) return false;
      escaped(view(part->content), kAttributeEscapes);
    }
    return true;
  }

  bool startTag(const xmlNode* node, bool apex, std::vector<std::string_view>& entered) {
    std::vector<Declaration> written;
    std::vector<Attribute> sorted;
    if (!declarations(node, apex, written, entered) || !isBound(node->ns) || !attributes(node, apex, sorted)) {
      return false;
    }
    put("<");
    qualifiedName(node->ns, node->name);
    for (const Declaration& declaration : written) {
      put(declaration.prefix.empty() ? " xmlns" : " xmlns:");
      put(declaration.prefix);
      put("=\"");
      escaped(declaration.uri, kAttributeEscapes);
      put("\"");
    }
    for (const Attribute& attribute : sorted) {
      put(" ");
      qualifiedName(attribute.node->ns, attribute.node->name);
      put("=\"");
      if (!attributeValue(attribute.node)) return false;
      put("\"");
    }
    put(">");
    return true;
  }

  bool element(const xmlNode* node, bool apex) {
    std::vector<std::string_view> entered;
    const bool written = startTag(node, apex, entered) && children(node);
    if (written) {
      put("</");
      qualifiedName(node->ns, node->name);
      put(">");
    }
    for (const std::string_view prefix : entered) inScope[prefix].pop_back();
    return written;
  }

  void leaf(const xmlNode* node) {
    if (node->type == XML_COMMENT_NODE) {
      put("<!--");
      put(view(node->content));
      put("-->");
      return;
    }
    put("<?");
    put(view(node->name));
    if (node->content != nullptr && node->content[0] != '\0') {
      put(" ");
      put(view(node->content));
    }
    put("?>");
  }

  bool children(const xmlNode* parent) {
    for (const xmlNode* child = parent->children; child != nullptr; child = child->next) {
      switch (child->type) {
        case XML_ELEMENT_NODE:
          if (!element(child, false)) return false;
          break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
          escaped(view(child->content), kTextEscapes);
          break;
        case XML_COMMENT_NODE:
          if (comments == Comments::With) leaf(child);
          break;
        case XML_PI_NODE:
          leaf(child);
          break;
        default:
          return false;
      }
    }
    return true;
  }

  Comments comments;
  CanonicalSink& sink;
  std::string buffer;
  // The namespace URIs in scope where the writer stands, by prefix ("" for the default one).
  std::unordered_map<std::string_view, std::vector<std::string_view>> inScope;
};

class TextSink : public CanonicalSink {
 public:
  explicit TextSink(std::string& text) : text(text) { text.clear(); }
  void write(std::string_view piece) override { text.append(piece); }

 private:
  std::string& text;
};

}  // namespace

bool writeCanonicalDocument(const xmlDoc* document, Comments comments, CanonicalSink& sink) {
  if (document == nullptr) return false;
  CanonicalWriter writer(comments, sink);
  return writer.document(document);
}

bool writeCanonicalSubtree(const xmlNode* element, Comments comments, CanonicalSink& sink) {
  if (element == nullptr) return false;
  CanonicalWriter writer(comments, sink);
  return writer.subtree(element);
}

bool canonicalDocument(const xmlDoc* document, std::string& text) {
  TextSink sink(text);
  return writeCanonicalDocument(document, Comments::Without, sink);
}

bool canonicalSubtree(const xmlNode* element, std::string& text, Comments comments) {
  TextSink sink(text);
  return writeCanonicalSubtree(element, comments, sink);
}
