/*
 * Gives indexed access to a record's texture pairs and scales its weights into shares.
 */
#include "world/FCOWParams.h"

FCOWTexturePair* FCOWParams::TexturePairs(int index) {
  FCOWTexturePair* pairs[kFCOWTexturePairCount] = {&fieldFloor,   &hallwayFloor,   &hallwayWalls,
                                                   &chamberFloor, &chamberCeiling, &chamberWall};
  return index >= 0 && index < kFCOWTexturePairCount ? pairs[index] : nullptr;
}

// Weights of 3 and 1 become 0.75 and 0.25. Each group needs a nonzero sum, which a default record
// does not have.
void NormaliseWeights(FCOWParams& params) {
  const float sum = params.fieldWeight + params.chamberWeight;
  params.fieldWeight = params.fieldWeight / sum;
  params.chamberWeight = params.chamberWeight / sum;
  const float spareSum = params.spareWeights[2] + params.spareWeights[1] + params.spareWeights[0];
  for (float& weight : params.spareWeights) weight = weight / spareSum;
}
