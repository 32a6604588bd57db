#pragma once

// The vocabulary of new-document templates: template files hold the key
// names, memory holds these values.

#include <QString>

namespace TemplateEnums {

enum TemplateType : int { Recent = 0, Custom = 1, Photo = 2, Art = 3, Print = 4, Graphics = 5, Web = 6, Mobile = 7, Film = 8 };
enum SizeType : int { px = 0, cm = 1, mm = 2, in = 3 };
enum ResolutionType : int { p_in = 0, p_cm = 1 };
enum ContentType : int { Background = 0, Foreground = 1, WhitePaper = 2, Transparent = 3, CustomColor = 4 };
enum ColorModelType : int { RGBA32 = 0 };

constexpr int kTemplateTypeCount = 9;

// The key name of a value ("Photo", "cm"), empty for a value outside the
// enumeration; the value of a key name, or the fallback.
QString TemplateTypeKey(int value);
int TemplateTypeValue(const QString& key, int fallback);
QString SizeTypeKey(int value);
int SizeTypeValue(const QString& key, int fallback);
QString ResolutionTypeKey(int value);
int ResolutionTypeValue(const QString& key, int fallback);
QString ContentTypeKey(int value);
int ContentTypeValue(const QString& key, int fallback);

} // namespace TemplateEnums
