// The preset of the example (Widen 0.2, the other six values 0) as text and as file bytes,
// written out by hand: the header and seven labelled values, each line ending in a line feed
// (in the file, CR LF).
#pragma once

namespace
{

const char kExampleText[] = "Vastor 020000\n"
                            "Freq 0.2000000000\n"
                            "Stress 0.0000000000\n"
                            "Shape 0.0000000000\n"
                            "ZDrop 0.0000000000\n"
                            "Mix 0.0000000000\n"
                            "MidSide 0.0000000000\n"
                            "Menu 0.0000000000\n";

const char kExampleFile[] = "Vastor 020000\r\n"
                            "Freq 0.2000000000\r\n"
                            "Stress 0.0000000000\r\n"
                            "Shape 0.0000000000\r\n"
                            "ZDrop 0.0000000000\r\n"
                            "Mix 0.0000000000\r\n"
                            "MidSide 0.0000000000\r\n"
                            "Menu 0.0000000000\r\n";

} // namespace
