/*
 * Supplies the Clone that throws for classes that do not override it.
 */
#include "support/adv_object.h"

#include "platform/errors.h"

namespace support {

TAdvCpObject* TAdvCpObject::Clone() const {
  throw platform::EAbstractError();
}

}  // namespace support
