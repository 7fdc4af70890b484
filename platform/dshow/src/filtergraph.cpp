/*
 * Implements a small filter graph that owns a set of named filters, connects their pins directly,
 * drives their state changes and collects their events. FilterGraph is a thin wrapper over a
 * reference-counted Private object, which filters see as their IFilterGraph and IMediaEventSink.
 * Each added filter joins the graph, gets the graph's system clock as its sync source and stays
 * referenced until it is removed. State changes visit filters downstream first, and a failed pause
 * or run stops the whole graph again. Events from filters are stored under a mutex, wake any
 * waiter and go to an optional callback.
 */
#include "dshow/filtergraph.h"

#include "dshow/systemclock.h"

#include <com/cunknown.h>
#include <win32/wstring.h>

#include <QMutex>
#include <QMutexLocker>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace dshow {

namespace {

// The name is the one given to AddFilter, and it is what FindFilterByName matches.
struct Member {
  IBaseFilter* filter;  // referenced
  QString name;
};

// Every filter downstream of `filter` through its connected output pins.
QVector<IBaseFilter*> downstreamOf(IBaseFilter* filter) {
  QVector<IBaseFilter*> result;
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins))) return result;
  IPin* pin = nullptr;
  // A null pcFetched is allowed here because exactly one pin is requested each time.
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION direction;
    IPin* other = nullptr;
    if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT &&
        SUCCEEDED(pin->ConnectedTo(&other))) {
      PIN_INFO info{};
      // The filter reference from QueryPinInfo is released at once. The returned pointers are
      // therefore borrowed and valid only while something else keeps those filters alive.
      if (SUCCEEDED(other->QueryPinInfo(&info)) && info.pFilter) {
        result.append(info.pFilter);
        info.pFilter->Release();  // the graph holds it
      }
      other->Release();
    }
    pin->Release();
  }
  pins->Release();
  return result;
}

}  // namespace

class FilterGraph::Private : public CUnknown, public IFilterGraph, public IMediaEventSink {
 public:
  // The graph makes its own system clock and keeps only an IReferenceClock reference; the
  // temporary non-delegating reference is dropped once the query is done.
  Private() : CUnknown("FilterGraph", nullptr) {
    HRESULT hr = S_OK;
    CUnknown* clock = CSystemClock::CreateInstance(nullptr, &hr);
    clock->NonDelegatingAddRef();
    clock->NonDelegatingQueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&m_clock));
    clock->NonDelegatingRelease();
  }
  ~Private() override {
    if (m_clock) m_clock->Release();
  }
  DECLARE_IUNKNOWN

  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IFilterGraph) return GetInterface(static_cast<IFilterGraph*>(this), ppv);
    if (riid == IID_IMediaEventSink) return GetInterface(static_cast<IMediaEventSink*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }

  // IFilterGraph
  STDMETHODIMP AddFilter(IBaseFilter* filter, LPCWSTR name) override {
    if (!filter) return E_POINTER;
    // Membership changes only while the graph is stopped.
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    for (const Member& member : m_members)
      if (member.filter == filter) return S_FALSE;
    const QString text = win32::toQString(name);
    // Joining comes first, so a filter that refuses is never given the clock, referenced or
    // listed.
    HRESULT hr = filter->JoinFilterGraph(this, name);
    if (FAILED(hr)) return hr;
    filter->SetSyncSource(m_clock);
    filter->AddRef();
    m_members.append({filter, text});
    return S_OK;
  }

  STDMETHODIMP RemoveFilter(IBaseFilter* filter) override {
    for (int i = 0; i < m_members.size(); ++i) {
      if (m_members[i].filter != filter) continue;
      // The filter is stopped and disconnected at both ends of every connection, its clock is
      // cleared and it leaves the graph before the graph's reference is dropped. Remaining members
      // therefore keep no connection to it.
      filter->Stop();
      disconnectAll(filter);
      filter->SetSyncSource(nullptr);
      filter->JoinFilterGraph(nullptr, nullptr);
      m_members.removeAt(i);
      filter->Release();
      return S_OK;
    }
    return VFW_E_NOT_FOUND;
  }

  STDMETHODIMP FindFilterByName(LPCWSTR name, IBaseFilter** filter) override {
    if (!filter) return E_POINTER;
    *filter = nullptr;
    const QString text = win32::toQString(name);
    for (const Member& member : m_members) {
      if (member.name == text) {
        *filter = member.filter;
        // The caller receives its own reference.
        member.filter->AddRef();
        return S_OK;
      }
    }
    return VFW_E_NOT_FOUND;
  }

  STDMETHODIMP ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* mt) override {
    if (!output || !input) return E_POINTER;
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    // The output pin negotiates the connection with the input pin itself; mt may be null or
    // partial, as the pin allows.
    return output->Connect(input, mt);
  }

  STDMETHODIMP Reconnect(IPin*) override { return E_NOTIMPL; }

  STDMETHODIMP Disconnect(IPin* pin) override {
    if (!pin) return E_POINTER;
    return pin->Disconnect();
  }

  // IMediaEventSink
  STDMETHODIMP Notify(long code, LONG_PTR param1, LONG_PTR param2) override {
    // The event is stored and the callback copied under the lock, then waiters are woken. The
    // callback runs outside the lock, so it may call events() or post another event without
    // blocking on m_eventLock.
    const Event event{code, param1, param2};
    std::function<void(const Event&)> callback;
    {
      std::lock_guard<std::mutex> locker(m_eventLock);
      m_events.append(event);
      callback = m_callback;
    }
    m_eventPosted.notify_all();
    if (callback) callback(event);
    return S_OK;
  }

  // Downstream filters first: a filter comes after everything it feeds.
  QVector<IBaseFilter*> downstreamFirst() const {
    // Repeatedly takes the first pending filter that feeds no other pending filter. If source S
    // feeds decoder D, which feeds renderer R, the order is R, D, S. A filter feeding itself does
    // not hold itself back. When every pending filter waits on another, the first one is taken.
    QVector<IBaseFilter*> ordered;
    QVector<IBaseFilter*> pending;
    for (const Member& member : m_members) pending.append(member.filter);
    while (!pending.isEmpty()) {
      bool progressed = false;
      for (int i = 0; i < pending.size(); ++i) {
        bool ready = true;
        for (IBaseFilter* next : downstreamOf(pending[i]))
          if (pending.contains(next) && next != pending[i]) ready = false;
        if (!ready) continue;
        ordered.append(pending.takeAt(i));
        progressed = true;
        break;
      }
      if (!progressed) ordered.append(pending.takeFirst());  // a loop: any order
    }
    return ordered;
  }

  HRESULT changeState(FILTER_STATE target) {
    if (target == State_Running && m_state == State_Stopped) {
      // Going from stopped to running passes through paused, so each filter sees Pause before Run.
      const HRESULT hr = changeState(State_Paused);
      if (FAILED(hr)) return hr;
    }
    // The start time is taken once, before the loop, so every filter's Run gets the same value.
    if (target == State_Running) m_streamStart = referenceTime();
    HRESULT result = S_OK;
    for (IBaseFilter* filter : downstreamFirst()) {
      HRESULT hr = S_OK;
      if (target == State_Stopped) hr = filter->Stop();
      if (target == State_Paused) hr = filter->Pause();
      if (target == State_Running) hr = filter->Run(m_streamStart);
      // Every filter is still visited after a failure; only the first failure code is kept.
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    // A failed start leaves nothing half running.
    if (FAILED(result) && target != State_Stopped) {
      // This nested stop always sets m_state to stopped, and the original failure is returned.
      changeState(State_Stopped);
      return result;
    }
    // A stop records the stopped state even when some filter's Stop failed.
    m_state = target;
    return result;
  }

  // Disconnects both ends of each connected pin, and calls Disconnect on unconnected pins as well.
  static void disconnectAll(IBaseFilter* filter) {
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins))) return;
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
      IPin* other = nullptr;
      if (SUCCEEDED(pin->ConnectedTo(&other))) {
        other->Disconnect();
        other->Release();
      }
      pin->Disconnect();
      pin->Release();
    }
    pins->Release();
  }

  void leaveAll() {
    // Stops everything first, then removes members from the end until none remain.
    changeState(State_Stopped);
    while (!m_members.isEmpty()) RemoveFilter(m_members.last().filter);
  }

  QVector<Member> m_members;
  // Owned reference, released in the destructor.
  IReferenceClock* m_clock = nullptr;
  FILTER_STATE m_state = State_Stopped;
  REFERENCE_TIME m_streamStart = 0;

  mutable std::mutex m_eventLock;
  mutable std::condition_variable m_eventPosted;
  QVector<Event> m_events;                       // guarded by m_eventLock
  std::function<void(const Event&)> m_callback;  // guarded by m_eventLock
};

// The wrapper holds one non-delegating reference, released in its destructor.
FilterGraph::FilterGraph() : d(new Private()) { d->NonDelegatingAddRef(); }

FilterGraph::~FilterGraph() {
  // The filters leave before the wrapper drops its reference to the graph object.
  d->leaveAll();
  d->NonDelegatingRelease();
}

HRESULT FilterGraph::addFilter(IBaseFilter* filter, const QString& name) {
  return d->AddFilter(filter, win32::wptr(name));
}

HRESULT FilterGraph::removeFilter(IBaseFilter* filter) { return d->RemoveFilter(filter); }

HRESULT FilterGraph::connect(IPin* output, IPin* input, const AM_MEDIA_TYPE* mt) {
  return d->ConnectDirect(output, input, mt);
}

HRESULT FilterGraph::connectFilters(IBaseFilter* upstream, IBaseFilter* downstream,
                                    const AM_MEDIA_TYPE* mt) {
  // Uses the first unconnected output of upstream and the first unconnected input of downstream.
  // Each pin found is referenced and released here.
  IPin* output = findPin(upstream, PINDIR_OUTPUT, true);
  IPin* input = findPin(downstream, PINDIR_INPUT, true);
  const HRESULT hr = (output && input) ? connect(output, input, mt) : VFW_E_NOT_FOUND;
  if (output) output->Release();
  if (input) input->Release();
  return hr;
}

HRESULT FilterGraph::disconnect(IPin* pin) {
  // Unlike the IFilterGraph Disconnect, this drops both ends of the connection and works only
  // while stopped.
  if (!pin) return E_POINTER;
  if (d->m_state != State_Stopped) return VFW_E_NOT_STOPPED;
  IPin* other = nullptr;
  if (SUCCEEDED(pin->ConnectedTo(&other))) {
    other->Disconnect();
    other->Release();
  }
  return pin->Disconnect();
}

HRESULT FilterGraph::run() { return d->changeState(State_Running); }
HRESULT FilterGraph::pause() { return d->changeState(State_Paused); }
HRESULT FilterGraph::stop() { return d->changeState(State_Stopped); }
FILTER_STATE FilterGraph::state() const { return d->m_state; }
REFERENCE_TIME FilterGraph::streamStart() const { return d->m_streamStart; }
IReferenceClock* FilterGraph::clock() const { return d->m_clock; }
// No reference is added; the pointer is valid while this FilterGraph exists.
IFilterGraph* FilterGraph::graph() const { return d; }

QVector<FilterGraph::Event> FilterGraph::events() const {
  std::lock_guard<std::mutex> locker(d->m_eventLock);
  return d->m_events;
}

void FilterGraph::clearEvents() {
  std::lock_guard<std::mutex> locker(d->m_eventLock);
  d->m_events.clear();
}

bool FilterGraph::waitForEvent(long code, int timeoutMs) const {
  std::unique_lock<std::mutex> locker(d->m_eventLock);
  // Also matches events posted before the call; calling clearEvents first limits the wait to new
  // ones. A timeout of 0 checks once and returns.
  return d->m_eventPosted.wait_for(locker, std::chrono::milliseconds(timeoutMs), [&] {
    for (const Event& event : d->m_events)
      if (event.code == code) return true;
    return false;
  });
}

void FilterGraph::setEventCallback(std::function<void(const Event&)> callback) {
  std::lock_guard<std::mutex> locker(d->m_eventLock);
  // Notify copies the callback under the same lock, so replacing it never races with a call in
  // progress.
  d->m_callback = std::move(callback);
}

IPin* FilterGraph::findPin(IBaseFilter* filter, PIN_DIRECTION direction, bool unconnectedOnly) {
  if (!filter) return nullptr;
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins))) return nullptr;
  IPin* found = nullptr;
  IPin* pin = nullptr;
  // Returns the first pin of the wanted direction, skipping connected ones when asked, and hands
  // the caller the enumerator's reference; every other pin is released. A pin counts as connected
  // when ConnectedTo succeeds.
  while (!found && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir;
    IPin* other = nullptr;
    const bool connected = SUCCEEDED(pin->ConnectedTo(&other));
    if (other) other->Release();
    if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == direction && !(unconnectedOnly && connected))
      found = pin;
    else
      pin->Release();
  }
  pins->Release();
  return found;
}

}  // namespace dshow
