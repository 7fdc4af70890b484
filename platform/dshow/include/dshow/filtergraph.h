// FilterGraph: a small graph that holds filters, connects their pins, gives
// them a system clock, changes their state and collects their events.
// For tests of filters and for the capture engine.
//
// State changes go to the filters downstream first (sinks before their
// sources). Run starts the stream at the clock's current time. The
// destructor stops the graph, disconnects every pin and lets the filters go.
#pragma once

#include "dshow/interfaces.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

namespace dshow {

class FilterGraph {
 public:
  struct Event {
    long code;
    LONG_PTR param1;
    LONG_PTR param2;
  };

  FilterGraph();
  ~FilterGraph();
  FilterGraph(const FilterGraph&) = delete;
  FilterGraph& operator=(const FilterGraph&) = delete;

  // Holds a reference on the filter, joins it to the graph and gives it the
  // graph's clock. VFW_E_NOT_STOPPED unless the graph is stopped.
  HRESULT addFilter(IBaseFilter* filter, const QString& name);
  // Disconnects the filter's pins and lets it go.
  HRESULT removeFilter(IBaseFilter* filter);
  // Connects an output pin to an input pin; mt may be null or partial.
  HRESULT connect(IPin* output, IPin* input, const AM_MEDIA_TYPE* mt = nullptr);
  // Connects the first free output pin of upstream to the first free
  // input pin of downstream.
  HRESULT connectFilters(IBaseFilter* upstream, IBaseFilter* downstream,
                         const AM_MEDIA_TYPE* mt = nullptr);
  // Disconnects a pin and the pin it is connected to.
  HRESULT disconnect(IPin* pin);

  HRESULT run();
  HRESULT pause();
  HRESULT stop();
  FILTER_STATE state() const;
  // The stream start time given to the filters by the last run().
  REFERENCE_TIME streamStart() const;
  // The graph's clock (no reference).
  IReferenceClock* clock() const;
  // The graph as filters see it (no reference).
  IFilterGraph* graph() const;

  QVector<Event> events() const;
  void clearEvents();
  // Waits until an event of that code was posted (also earlier); false on timeout.
  bool waitForEvent(long code, int timeoutMs) const;
  // Called on the posting thread for every event, outside the graph's lock.
  void setEventCallback(std::function<void(const Event&)> callback);

  // The first pin of the filter in that direction (unconnected only when
  // asked), with a reference; null when none.
  static IPin* findPin(IBaseFilter* filter, PIN_DIRECTION direction, bool unconnectedOnly);

 private:
  class Private;
  Private* d;  // a COM object: released, not deleted
};

}  // namespace dshow
