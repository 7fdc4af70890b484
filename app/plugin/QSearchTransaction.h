// A help search request: the text to search for.
#pragma once

#include "Transaction.h"

#include <QString>

class QSearchTransaction : public Transaction {
 public:
  Transaction* Clone() const override;

  QString text;
};
