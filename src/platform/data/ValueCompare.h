#pragma once
#include <QVariant>

namespace kel::data {

// Values of fields as the dataset compares them: null and the empty text are the
// same (as the server treats them); numbers compare by value whatever their C++
// type. compareValues orders nulls first.
bool valuesEqual(const QVariant& a, const QVariant& b);
int compareValues(const QVariant& a, const QVariant& b);
bool isNullish(const QVariant& v);

} // namespace kel::data
