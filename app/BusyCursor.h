// A scoped wait cursor with a process-wide nesting count (GUI thread).
#pragma once

class CBusyCursor {
 public:
  CBusyCursor();
  ~CBusyCursor();

  // Adds delta to the count; a count above 0 shows the wait cursor, 0
  // restores the cursor from before the first one. Never below 0.
  static void Adjust(int delta);
  static int Count();

 private:
  CBusyCursor(const CBusyCursor&) = delete;
  CBusyCursor& operator=(const CBusyCursor&) = delete;
};
