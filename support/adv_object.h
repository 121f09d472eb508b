// The root of the support library's classes.
#pragma once

namespace support {

// Every library object derives from this, so that a collection can destroy
// the items it owns without knowing their classes.
class TAdvObject {
 public:
  TAdvObject() = default;
  TAdvObject(const TAdvObject&) = default;
  TAdvObject& operator=(const TAdvObject&) = default;
  virtual ~TAdvObject() = default;
};

// An object that can make copies of itself; a collection copies its items
// through this when it is cloned.
class TAdvCpObject : public TAdvObject {
 public:
  // A new object equal to this one, owned by the caller. A class that cannot
  // be copied simply does not override it, and asking such an object for a
  // copy raises platform::EAbstractError; it is a virtual that throws rather
  // than a pure one so that such classes stay instantiable.
  [[nodiscard]] virtual TAdvCpObject* Clone() const;
};

}  // namespace support
