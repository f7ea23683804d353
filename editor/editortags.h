// Control tags of the editor that are not parameter ids.
#pragma once

namespace Steinberg
{
namespace Vst
{

enum EditorTag
{
	kStaticLabel1Tag = 15, // the decorative shapes carry 15 to 18; they name no parameter
	kStaticLabel2Tag = 16,
	kStaticLabel3Tag = 17,
	kStaticLabel4Tag = 18,

	kLoadPresetTag = 19,
	kSavePresetTag = 20,
	kCopyPresetTag = 21,
	kPastePresetTag = 22,

	kSendTextTag = 1000
};

} // namespace Vst
} // namespace Steinberg
