/*
 * Makes a heap copy of a help search request with its text.
 */
#include "QSearchTransaction.h"

Transaction* QSearchTransaction::Clone() const {
  auto* copy = new QSearchTransaction;
  copy->text = text;
  return copy;
}
