// A unit of work handed to the help worker. Items are created with new,
// passed by pointer and deleted by whoever holds them last.
#pragma once

class Transaction {
 public:
  virtual ~Transaction() = default;
  // A new heap copy of the item.
  virtual Transaction* Clone() const = 0;
};
