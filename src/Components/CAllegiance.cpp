/*
 * Takes the side from a CAllegianceArgList; another record or null returns 50 and changes nothing.
 */
#include "Components/CAllegiance.h"

int CAllegiance::Init(const ArgList* record) {
  const auto* args = dynamic_cast<const CAllegianceArgList*>(record);
  if (!args) return 50;
  m_allegiance = args->allegiance;
  return 0;
}
