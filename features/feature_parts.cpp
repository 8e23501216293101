#include "features/feature_parts.h"

#include "features/interim_route.h"
#include "features/player_part.h"

ViewParts MakeFeatureParts() {
  ViewParts parts;
  parts.player = MakePlayerControlsPart();
  // INTERIM (see interim_route.h): the full event handler and page functions
  // take these two slots.
  parts.events = MakeInterimEventRoute();
  parts.pages = MakeInterimPages();
  return parts;
}
