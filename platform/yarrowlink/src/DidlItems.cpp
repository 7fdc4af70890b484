#include "DidlItems.h"

#include <libgupnp-av/gupnp-av.h>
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
// it cannot be read.
int64_t secondsOf(const char* date) {
  if (!date || !*date)
    return 0;
  std::string iso = date;
  if (iso.find('T') == std::string::npos)
    iso += "T00:00:00";
  GTimeZone* utc = g_time_zone_new_utc();
  GDateTime* time = g_date_time_new_from_iso8601(iso.c_str(), utc);
  g_time_zone_unref(utc);
  if (!time)
    return 0;
  const int64_t seconds = g_date_time_to_unix(time);
  g_date_time_unref(time);
  return seconds;
}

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
    out.protocolInfo = rawAttribute(gupnp_didl_lite_resource_get_xml_node(resource), "protocolInfo");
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

}  // namespace

bool parseDidl(const char* didl, std::vector<YrlFakeEntry>* entries) {
  GUPnPDIDLLiteParser* parser = gupnp_didl_lite_parser_new();
  g_signal_connect(parser, "object-available", G_CALLBACK(onObject), entries);
  GError* error = nullptr;
  const gboolean ok = gupnp_didl_lite_parser_parse_didl(parser, didl, &error);
  g_clear_error(&error);
  g_object_unref(parser);
  return ok;
}
