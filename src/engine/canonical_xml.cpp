#include "engine/canonical_xml.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <libxml/uri.h>

#include "engine/libxml_handles.h"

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
  const std::string* replacedValue = nullptr;  // written instead of the node's value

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
  CanonicalWriter(const Canonicalization& method, CanonicalSink& sink) : method(method), sink(sink) {}
  CanonicalWriter(const CanonicalWriter&) = delete;
  CanonicalWriter& operator=(const CanonicalWriter&) = delete;
  ~CanonicalWriter() = default;  // only releases: what is gathered goes out in finish()

  bool document(const xmlDoc* document) {
    bool afterRoot = false;
    for (const xmlNode* child = document->children; child != nullptr; child = child->next) {
      if (child->type == XML_ELEMENT_NODE) {
        if (!element(child, false)) return false;
        afterRoot = true;
      } else if (child->type == XML_PI_NODE || (child->type == XML_COMMENT_NODE && method.comments == Comments::With)) {
        if (afterRoot) put("\n");
        leaf(child);
        if (!afterRoot) put("\n");
      }
    }
    return true;
  }

  bool subtree(const xmlNode* apex) { return apex->type == XML_ELEMENT_NODE && element(apex, true); }

  // Hands the sink what is still gathered; the sink may throw (no memory), as on any write.
  void finish() { flush(); }

 private:
  static constexpr std::size_t kFlushSize = 64 * 1024;

  // Small pieces are gathered; a large one (a big text node) goes to the sink as it stands,
  // never copied into the buffer first.
  void put(std::string_view piece) {
    if (piece.size() >= kFlushSize) {
      flush();
      sink.write(piece);
      return;
    }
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

  // What an element entered into the writer's scopes, taken back when it ends.
  struct Entered {
    std::vector<std::string_view> inScope;
    std::vector<std::string_view> rendered;
  };

  using Scopes = std::unordered_map<std::string_view, std::vector<std::string_view>>;

  static std::string_view innermost(const Scopes& scopes, std::string_view prefix) {
    const auto found = scopes.find(prefix);
    return found == scopes.end() || found->second.empty() ? std::string_view() : found->second.back();
  }

  std::string_view boundUri(std::string_view prefix) const { return innermost(inScope, prefix); }

  // Whether `ns` is the namespace its prefix names where the node is written.
  bool isBound(const xmlNs* ns) const {
    if (ns == nullptr) return boundUri({}).empty();
    const std::string_view prefix = view(ns->prefix);
    return prefix == kXmlPrefix || boundUri(prefix) == view(ns->href);
  }

  // The declarations on `node` (for the apex every one in scope on it), entered into scope;
  // those written are the ones that change what is in scope, or in the exclusive form the
  // ones the exclusive rule gives.
  bool declarations(const xmlNode* node, bool apex, std::vector<Declaration>& written, Entered& entered) {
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
      entered.inScope.push_back(declaration.prefix);
      if (!unchanged && method.form != CanonicalForm::Exclusive) written.push_back(declaration);
    }
    if (method.form == CanonicalForm::Exclusive) exclusiveDeclarations(node, written, entered);
    std::sort(written.begin(), written.end());
    return true;
  }

  // The namespaces the element and its attributes use and the listed prefixes in scope, each
  // where the nearest output ancestor rendering its prefix rendered another URI.
  void exclusiveDeclarations(const xmlNode* node, std::vector<Declaration>& written, Entered& entered) {
    std::vector<std::string_view> prefixes{node->ns == nullptr ? std::string_view() : view(node->ns->prefix)};
    for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
      if (attribute->ns != nullptr) prefixes.push_back(view(attribute->ns->prefix));
    }
    for (const std::string& listed : method.inclusivePrefixes) {
      // A listed default namespace is undeclared where the element has none.
      if (listed.empty() || !boundUri(listed).empty()) prefixes.push_back(listed);
    }
    for (const std::string_view prefix : prefixes) {
      const std::string_view uri = boundUri(prefix);
      if (prefix == kXmlPrefix || innermost(rendered, prefix) == uri) continue;
      rendered[prefix].push_back(uri);
      entered.rendered.push_back(prefix);
      written.push_back({prefix, uri});
    }
  }

  // The element's attributes in canonical order, with what the apex takes from its ancestors.
  bool attributes(const xmlNode* node, bool apex, std::vector<Attribute>& sorted) {
    std::unordered_set<std::string_view> xmlAttributes;  // the nearest xml: attribute of a name wins
    for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
      if (attribute->ns != nullptr && !isBound(attribute->ns)) return false;
      const std::string_view uri = attribute->ns == nullptr ? std::string_view() : view(attribute->ns->href);
      if (uri == kXmlNamespace) xmlAttributes.insert(view(attribute->name));
      if (uri == kXmlNamespace && isEmptyBaseIn11(attribute)) return false;
      sorted.push_back({uri, view(attribute->name), attribute});
    }
    if (apex && method.form != CanonicalForm::Exclusive) inheritXmlAttributes(node, xmlAttributes, sorted);
    if (apex && method.form == CanonicalForm::Inclusive11 && !resolveBase(node, sorted)) return false;
    std::sort(sorted.begin(), sorted.end());
    return true;
  }

  // Verifiers of the 1.1 form disagree on whether an empty xml:base is written.
  bool isEmptyBaseIn11(const xmlAttr* attribute) const {
    return method.form == CanonicalForm::Inclusive11 && view(attribute->name) == "base" &&
           view(valueOf(attribute).get()).empty();
  }

  static bool isInheritedBy11(std::string_view name) { return name != "id" && name != "base"; }

  // The xml: attributes of the apex's ancestors that it does not carry itself; the 1.1 form
  // leaves xml:id, and xml:base to resolveBase.
  void inheritXmlAttributes(const xmlNode* apex, std::unordered_set<std::string_view>& names,
                            std::vector<Attribute>& sorted) const {
    for (const xmlNode* ancestor = apex->parent; ancestor != nullptr && ancestor->type == XML_ELEMENT_NODE;
         ancestor = ancestor->parent) {
      for (const xmlAttr* attribute = ancestor->properties; attribute != nullptr; attribute = attribute->next) {
        if (attribute->ns == nullptr || view(attribute->ns->href) != kXmlNamespace) continue;
        const std::string_view name = view(attribute->name);
        if (method.form == CanonicalForm::Inclusive11 && !isInheritedBy11(name)) continue;
        if (names.insert(name).second) sorted.push_back({kXmlNamespace, name, attribute});
      }
    }
  }

  static const xmlAttr* xmlBase(const xmlNode* element) {
    return xmlHasNsProp(const_cast<xmlNode*>(element), BAD_CAST "base", BAD_CAST kXmlNamespace.data());
  }

  static XmlCharPtr valueOf(const xmlAttr* attribute) {
    return XmlCharPtr(xmlNodeListGetString(attribute->doc, attribute->children, 1));
  }

  // The 1.1 form's xml:base on the apex: its own or its nearest ancestor's, resolved against
  // those further out; false when they do not resolve.
  bool resolveBase(const xmlNode* apex, std::vector<Attribute>& sorted) {
    const xmlAttr* start = xmlBase(apex);
    for (const xmlNode* holder = apex->parent;
         start == nullptr && holder != nullptr && holder->type == XML_ELEMENT_NODE; holder = holder->parent) {
      start = xmlBase(holder);
    }
    if (start == nullptr) return true;
    if (isEmptyBaseIn11(start)) return false;
    sorted.erase(std::remove_if(sorted.begin(), sorted.end(), [start](const Attribute& a) { return a.node == start; }),
                 sorted.end());
    XmlCharPtr value = valueOf(start);
    for (const xmlNode* holder = start->parent->parent; value && holder != nullptr && holder->type == XML_ELEMENT_NODE;
         holder = holder->parent) {
      const xmlAttr* outer = xmlBase(holder);
      if (outer == nullptr) continue;
      std::string base(view(valueOf(outer).get()));
      // A base ending in a dot segment names a directory, as verifiers resolve it.
      if (base.size() > 1 && base[base.size() - 2] == '.') base += '/';
      value.reset(xmlBuildURI(value.get(), BAD_CAST base.c_str()));
    }
    if (!value) return false;
    resolvedBase = view(value.get());
    if (!resolvedBase.empty()) sorted.push_back({kXmlNamespace, "base", start, &resolvedBase});
    return true;
  }

  void qualifiedName(const xmlNs* ns, const xmlChar* name) {
    if (ns != nullptr && ns->prefix != nullptr) {
      put(view(ns->prefix));
      put(":");
    }
    put(view(name));
  }

  bool attributeValue(const Attribute& attribute) {
    if (attribute.replacedValue != nullptr) {
      escaped(*attribute.replacedValue, kAttributeEscapes);
      return true;
    }
    for (const xmlNode* part = attribute.node->children; part != nullptr; part = part->next) {
      if (part->type != XML_TEXT_NODE) return false;
      escaped(view(part->content), kAttributeEscapes);
    }
    return true;
  }

  bool startTag(const xmlNode* node, bool apex, Entered& entered) {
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
      if (!attributeValue(attribute)) return false;
      put("\"");
    }
    put(">");
    return true;
  }

  bool element(const xmlNode* node, bool apex) {
    Entered entered;
    const bool written = startTag(node, apex, entered) && children(node);
    if (written) {
      put("</");
      qualifiedName(node->ns, node->name);
      put(">");
    }
    for (const std::string_view prefix : entered.inScope) inScope[prefix].pop_back();
    for (const std::string_view prefix : entered.rendered) rendered[prefix].pop_back();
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
          if (method.comments == Comments::With) leaf(child);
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

  const Canonicalization& method;
  CanonicalSink& sink;
  std::string buffer;
  // The namespace URIs in scope where the writer stands, by prefix ("" for the default one),
  // and in the exclusive form those its output ancestors rendered.
  Scopes inScope;
  Scopes rendered;
  std::string resolvedBase;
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
  const Canonicalization method{CanonicalForm::Inclusive, comments, {}};
  CanonicalWriter writer(method, sink);
  if (!writer.document(document)) return false;
  writer.finish();
  return true;
}

bool writeCanonicalSubtree(const xmlNode* element, const Canonicalization& method, CanonicalSink& sink) {
  if (element == nullptr) return false;
  CanonicalWriter writer(method, sink);
  if (!writer.subtree(element)) return false;
  writer.finish();
  return true;
}

bool canonicalDocument(const xmlDoc* document, std::string& text) {
  TextSink sink(text);
  return writeCanonicalDocument(document, Comments::Without, sink);
}

bool canonicalSubtree(const xmlNode* element, std::string& text, const Canonicalization& method) {
  TextSink sink(text);
  return writeCanonicalSubtree(element, method, sink);
}
