#include "xbase/adv_object.h"

#include "platform/errors.h"

namespace xbase {

TAdvCpObject* TAdvCpObject::Clone() const {
  throw platform::EAbstractError();
}

}  // namespace xbase
