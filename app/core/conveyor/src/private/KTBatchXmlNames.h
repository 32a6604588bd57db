/*
 * Spells out the words of the saved text as compile-time character arrays, so both sides of the
 * format agree on them. The strings are the format itself: a changed string no longer matches
 * stored files, while a constant's identifier can be renamed freely. Elements and attributes share
 * one list and one C++ type, so nothing stops an attribute name from being used as a tag.
 * Constants at namespace scope have internal linkage, so several sources can include the header
 * without clashing definitions.
 */
#pragma once

// Tag and attribute names of the "batch" text form, shared by its writer and
// its reader.

namespace KTBatchXml {

// Reading depends on this word: a text whose document type is another one, or that has none, is
// refused.
constexpr char kDocType[] = "batch";
constexpr char kRoot[] = "root";
constexpr char kName[] = "name";
constexpr char kInput[] = "input";
constexpr char kInputElement[] = "inputElement";
constexpr char kInputText[] = "inputText";
constexpr char kInputInfo[] = "inputInfo";
constexpr char kFileName[] = "fileName";
// Used on several elements, among them input entries, the folder structure and the naming parts,
// with a separate set of numbers for each.
constexpr char kType[] = "type";
constexpr char kLastModification[] = "lastModification";
constexpr char kStyle[] = "style";
constexpr char kEffect[] = "effect";
constexpr char kUID[] = "UID";
// Holds raw bytes as hexadecimal digits, so bytes 01 and ab become "01ab".
constexpr char kData[] = "data";
constexpr char kEnabled[] = "enabled";
constexpr char kOutput[] = "output";
constexpr char kImageSize[] = "imageSize";
constexpr char kRestriction[] = "restriction";
constexpr char kSize[] = "size";
constexpr char kSide[] = "side";
constexpr char kUnit[] = "unit";
constexpr char kResolution[] = "resolution";
constexpr char kImageFormat[] = "imageFormat";
constexpr char kFormat[] = "format";
constexpr char kFolder[] = "folder";
constexpr char kFolderStructure[] = "folderStructure";
constexpr char kNaming[] = "naming";
constexpr char kPrefixSeparator[] = "prefixSeparator";
constexpr char kSuffixSeparator[] = "suffixSeparator";
constexpr char kPrefix[] = "prefix";
constexpr char kMiddle[] = "middle";
constexpr char kSuffix[] = "suffix";
constexpr char kStartAt[] = "startAt";
constexpr char kCount[] = "count";
constexpr char kTransformation[] = "transformation";
constexpr char kState[] = "transformationState";
constexpr char kAngle[] = "transformationAngle";
constexpr char kBlending[] = "transformationBlending";
constexpr char kOpacity[] = "transformationOpacity";
// One attribute carries four numbers separated by blanks, as in "1 2 3 4".
constexpr char kMargins[] = "transformationMargins";
constexpr char kShadowEnabled[] = "transformationShadowEnabled";
constexpr char kShadowMode[] = "transformationShadowMode";
constexpr char kShadowOpacity[] = "transformationShadowOpacity";
constexpr char kShadowAngle[] = "transformationShadowAngle";
constexpr char kShadowDistance[] = "transformationShadowDistance";
constexpr char kShadowSize[] = "transformationShadowSize";
constexpr char kShadowColor[] = "transformationShadowColor";
constexpr char kBackgroundType[] = "transformationBackgroundType";
constexpr char kBackgroundColor[] = "transformationBackgroundColor";
constexpr char kBackgroundPattern[] = "transformationBackgroundPattern";
constexpr char kBackgroundImage[] = "transformationBackgroundImage";
constexpr char kBackgroundOpacity[] = "transformationBackgroundOpacity";
constexpr char kCustomOutput[] = "transformationBackgroundCustomOutput";
constexpr char kCustomWidth[] = "transformationBackgroundCustomWidth";
constexpr char kCustomHeight[] = "transformationBackgroundCustomHeight";
constexpr char kCrop[] = "crop";
constexpr char kCropAlignment[] = "cropAlignment";
constexpr char kCropWidth[] = "cropWidth";
constexpr char kCropHeight[] = "cropHeight";
constexpr char kCropType[] = "cropType";
// Read from older files, where "1" means a custom crop; new text does not contain it.
constexpr char kCropEnabled[] = "cropEnabled";
constexpr char kAdvancedOutput[] = "advancedOutput";
constexpr char kICCProfile[] = "ICCProfile";

} // namespace KTBatchXml
