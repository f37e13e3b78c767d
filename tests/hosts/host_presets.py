"""Host preset files that carry a whole Halcyra state, as a user shares them.

An LV2 preset is a bundle of Turtle files in LV2_PATH whose state holds the framework's
"StateString" (the state's base64 memory-block text); a VST3 preset is a .vstpreset file
whose component chunk holds the state bytes themselves.
"""

import struct

LV2_MANIFEST = """@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .

<preset.ttl>
    a pset:Preset ;
    lv2:appliesTo <{uri}> ;
    rdfs:seeAlso <preset.ttl> .
"""

LV2_PRESET = """@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .

<>
    a pset:Preset ;
    lv2:appliesTo <{uri}> ;
    rdfs:label "{label}" ;
    state:state [
        <{uri}:StateString> "{state_text}"
    ] .
"""


def write_lv2_preset(bundle, uri, label, state_text):
    bundle.mkdir(parents=True)
    (bundle / "manifest.ttl").write_text(LV2_MANIFEST.format(uri=uri))
    (bundle / "preset.ttl").write_text(LV2_PRESET.format(uri=uri, label=label, state_text=state_text))


def write_vst3_preset(path, class_id, state):
    """The .vstpreset layout: "VST3", version 1, the processor's class ID as 32 ASCII
    hex digits, the offset of the chunk list; the data; the list of (id, offset, size)."""
    header_size = 4 + 4 + 32 + 8
    chunk_list = b"List" + struct.pack("<i", 1) + b"Comp" + struct.pack("<qq", header_size, len(state))
    header = b"VST3" + struct.pack("<i", 1) + class_id.encode("ascii") + struct.pack("<q", header_size + len(state))
    assert len(class_id) == 32 and len(header) == header_size
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(header + state + chunk_list)
