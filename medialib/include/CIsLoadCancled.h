// Cancel callback of the load-from-database routines; the host implements it.
#pragma once

// The loads ask isLoadCanceled() once after each row they loaded.
class CIsLoadCancled {
 public:
  CIsLoadCancled() = default;
  CIsLoadCancled(const CIsLoadCancled&) {}
  CIsLoadCancled& operator=(const CIsLoadCancled&) { return *this; }

  // True when the caller wants the running load to stop.
  virtual bool isLoadCanceled() = 0;

 protected:
  ~CIsLoadCancled() = default;
};
