#include "features/feature_parts.h"

ViewParts MakeFeatureParts() {
  ViewParts parts;
  return parts;
}
