// The filter mapper of this stand-in: CLSID_FilterMapper2 records every
// registration call for inspection and keeps a category entry in the
// registry: HKCR\CLSID\{category}\Instance\{instance} with the values
// "FriendlyName", "CLSID" and "Merit". It matches no filters.
#pragma once

#include "dshow/interfaces.h"

#include <QPair>
#include <QString>
#include <QVector>

namespace dshow {

struct RegisteredPin {
  QString name;
  bool rendered = false;
  bool output = false;
  bool zero = false;
  bool many = false;
  CLSID connectsToFilter = GUID_NULL;
  QString connectsToPin;
  QVector<QPair<CLSID, CLSID>> mediaTypes;  // major type, subtype (null = any)
};

struct FilterMapperCall {
  enum Kind { RegisterFilter, UnregisterFilter, CreateCategory };
  Kind kind = RegisterFilter;
  CLSID filter = GUID_NULL;
  CLSID category = GUID_NULL;
  QString name;      // filter name, or the category's description
  QString instance;  // the instance key written under the category
  DWORD merit = 0;
  QVector<RegisteredPin> pins;
};

// Every call made to a filter mapper in this process, oldest first.
QVector<FilterMapperCall> filterMapperCalls();
void clearFilterMapperCalls();

// A new filter mapper with one reference.
HRESULT createFilterMapper(IFilterMapper2** mapper);

}  // namespace dshow
