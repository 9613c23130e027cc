// The main form's design as data: the form's own properties and every control with its place,
// texts and settings, in creation order. TForm1's constructor loads the form from it.
#pragma once

#include <string_view>
#include <vector>

#include "vcl/FormLoader.h"

namespace lindavar {

// The initial text of hostsData; Add refuses it as an entry.
inline constexpr std::string_view kSampleEntry = "127.0.0.1 www.***.com";

const FormLayout& MainFormLayout();

// Every control of the main form, parents before their children, in creation order.
const std::vector<ControlLayout>& MainFormControls();

}  // namespace lindavar
