#include "DidlItems.h"

#include <libgupnp-av/gupnp-av.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <string>

namespace {

std::string text(const char* value) { return value ? value : ""; }

bool startsWith(const char* value, const char* prefix) {
  return value && std::strncmp(value, prefix, std::strlen(prefix)) == 0;
}

int mediaClassOf(const char* upnpClass) {
  if (startsWith(upnpClass, "object.item.videoItem")) return YRL_CLASS_VIDEO;
  if (startsWith(upnpClass, "object.item.audioItem")) return YRL_CLASS_AUDIO;
  if (startsWith(upnpClass, "object.item.imageItem")) return YRL_CLASS_IMAGE;
  return 0;
}

// dc:date is a date or a date and time; seconds since 1970 in UTC, 0 when
// it cannot be read. A time without a zone is the server's local time,
// taken as ours (both sit on the same local network, as a rule).
int64_t secondsOf(const char* date) {
  if (!date || !*date) return 0;
  std::string iso = date;
  if (iso.find('T') == std::string::npos) iso += "T00:00:00";
  GTimeZone* local = g_time_zone_new_local();
  GDateTime* time = g_date_time_new_from_iso8601(iso.c_str(), local);
  g_time_zone_unref(local);
  if (!time) return 0;
  const int64_t seconds = g_date_time_to_unix(time);
  g_date_time_unref(time);
  return seconds;
}

bool isNamed(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool isObject(const xmlNode* node) { return isNamed(node, "item") || isNamed(node, "container"); }

std::string firstArtist(GUPnPDIDLLiteObject* object) {
  GList* artists = gupnp_didl_lite_object_get_artists(object);
  std::string name;
  if (artists)
    name = text(gupnp_didl_lite_contributor_get_name(GUPNP_DIDL_LITE_CONTRIBUTOR(artists->data)));
  g_list_free_full(artists, g_object_unref);
  return name;
}

// The attribute as the server wrote it: the parsed form is rewritten
// (MIME types renamed, fields dropped, flags lower-cased).
std::string rawAttribute(xmlNode* node, const char* name) {
  if (!node) return std::string();
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

// The texts of every property element with this name (upnp:genre, ...).
std::vector<std::string> propertyTexts(GUPnPDIDLLiteObject* object, const char* name) {
  std::vector<std::string> texts;
  GList* nodes = gupnp_didl_lite_object_get_properties(object, name);
  for (GList* node = nodes; node; node = node->next) {
    xmlChar* content = xmlNodeGetContent(static_cast<xmlNode*>(node->data));
    if (content && *content) texts.emplace_back(reinterpret_cast<const char*>(content));
    xmlFree(content);
  }
  g_list_free(nodes);
  return texts;
}

void addResources(GUPnPDIDLLiteObject* object, YrlFakeEntry* entry) {
  GList* resources = gupnp_didl_lite_object_get_resources(object);
  for (GList* node = resources; node; node = node->next) {
    auto* resource = GUPNP_DIDL_LITE_RESOURCE(node->data);
    YrlFakeResource out;
    out.url = text(gupnp_didl_lite_resource_get_uri(resource));
    out.size = gupnp_didl_lite_resource_get_size64(resource);
    out.width = gupnp_didl_lite_resource_get_width(resource);
    out.height = gupnp_didl_lite_resource_get_height(resource);
    out.duration = int(gupnp_didl_lite_resource_get_duration(resource));
    out.protocolInfo =
        rawAttribute(gupnp_didl_lite_resource_get_xml_node(resource), "protocolInfo");
    // Unknown values come as -1 from the parser.
    out.size = out.size < 0 ? 0 : out.size;
    out.width = out.width < 0 ? 0 : out.width;
    out.height = out.height < 0 ? 0 : out.height;
    out.duration = out.duration < 0 ? 0 : out.duration;
    entry->resources.push_back(out);
  }
  g_list_free_full(resources, g_object_unref);
}

void onObject(GUPnPDIDLLiteParser*, GUPnPDIDLLiteObject* object, gpointer data) {
  auto* entries = static_cast<std::vector<YrlFakeEntry>*>(data);
  YrlFakeEntry entry;
  entry.objectId = text(gupnp_didl_lite_object_get_id(object));
  entry.title = text(gupnp_didl_lite_object_get_title(object));
  entry.container = GUPNP_IS_DIDL_LITE_CONTAINER(object);
  entry.mediaClass = mediaClassOf(gupnp_didl_lite_object_get_upnp_class(object));
  entry.artist = firstArtist(object);
  entry.date = secondsOf(gupnp_didl_lite_object_get_date(object));
  entry.genres = propertyTexts(object, "genre");
  entry.albums = propertyTexts(object, "album");
  addResources(object, &entry);
  entries->push_back(entry);
}

// The whole text through the DIDL-Lite parser, which refuses every object
// when one of them is malformed (an unreadable date among them).
bool parseWhole(const char* didl, std::vector<YrlFakeEntry>* entries) {
  GUPnPDIDLLiteParser* parser = gupnp_didl_lite_parser_new();
  g_signal_connect(parser, "object-available", G_CALLBACK(onObject), entries);
  GError* error = nullptr;
  const gboolean ok = gupnp_didl_lite_parser_parse_didl(parser, didl, &error);
  g_clear_error(&error);
  g_object_unref(parser);
  return ok;
}

// An unreadable date is an absent date (every date, when all is false).
void dropDates(xmlNode* object, bool all) {
  for (xmlNode* child = object->children; child;) {
    xmlNode* next = child->next;
    if (isNamed(child, "date")) {
      xmlChar* content = xmlNodeGetContent(child);
      const bool readable = !all && secondsOf(reinterpret_cast<const char*>(content)) != 0;
      xmlFree(content);
      if (!readable) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
      }
    }
    child = next;
  }
}

std::string textOf(xmlDoc* doc) {
  xmlChar* text = nullptr;
  int size = 0;
  xmlDocDumpMemory(doc, &text, &size);
  std::string result = text ? std::string(reinterpret_cast<const char*>(text), size_t(size)) : "";
  xmlFree(text);
  return result;
}

// Object by object, each alone under the document's root (which keeps the
// namespaces): a malformed object costs itself only.
void parseEachObject(xmlDoc* doc, xmlNode* root, std::vector<YrlFakeEntry>* entries,
                     unsigned* objects) {
  std::vector<xmlNode*> children;
  for (xmlNode* child = root->children; child; child = child->next) children.push_back(child);
  for (xmlNode* child : children) xmlUnlinkNode(child);
  for (xmlNode* child : children) {
    if (isObject(child)) {
      ++*objects;
      dropDates(child, false);
      xmlAddChild(root, child);
      std::vector<YrlFakeEntry> one;
      bool ok = parseWhole(textOf(doc).c_str(), &one);
      if (!ok) {  // a date that we read and the parser does not
        one.clear();
        dropDates(child, true);
        ok = parseWhole(textOf(doc).c_str(), &one);
      }
      if (ok) entries->insert(entries->end(), one.begin(), one.end());
      xmlUnlinkNode(child);
    }
    xmlFreeNode(child);
  }
}

// The DIDL-Lite parser reads a text cut short as far as it goes (as an
// answer too large for the SOAP reader comes back): such a text is refused.
bool endsAsDidl(const char* didl) {
  size_t end = std::strlen(didl);
  while (end > 0 && g_ascii_isspace(didl[end - 1])) --end;
  static const char kEnd[] = "DIDL-Lite>";
  const size_t size = sizeof(kEnd) - 1;
  return end >= size && std::memcmp(didl + end - size, kEnd, size) == 0;
}

}  // namespace

bool parseDidl(const char* didl, std::vector<YrlFakeEntry>* entries, unsigned* objects) {
  if (objects) *objects = 0;
  if (!endsAsDidl(didl)) return false;
  unsigned seen = 0;
  std::vector<YrlFakeEntry> page;
  bool ok = parseWhole(didl, &page);
  if (ok) {
    seen = unsigned(page.size());
  } else {
    page.clear();
    xmlDoc* doc = xmlReadMemory(didl, int(std::strlen(didl)), nullptr, nullptr, XML_PARSE_NONET);
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    ok = root && isNamed(root, "DIDL-Lite");
    // An empty page is a page: a folder without children, or the end of one
    // that shrank during the browse.
    if (ok) parseEachObject(doc, root, &page, &seen);
    if (doc) xmlFreeDoc(doc);
  }
  if (ok) entries->insert(entries->end(), page.begin(), page.end());
  if (objects) *objects = ok ? seen : 0;
  return ok;
}
