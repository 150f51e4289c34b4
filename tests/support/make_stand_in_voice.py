#!/usr/bin/python3
"""Writes a stand-in Piper voice for the tests: no weights, nothing downloaded.

    make_stand_in_voice.py FOLDER NAME [--drop-metadata KEY]...

FOLDER/NAME.onnx is a small ONNX graph with a Piper voice's inputs, output and metadata that
speaks each token as a sine whose frequency follows the token's id, floor(1000 x length
scale) samples per token; FOLDER/NAME.onnx.json describes it as Piper's voices are
described, and FOLDER/tokens.txt lists its phonemes. --drop-metadata leaves an entry out
of the model's metadata (a voice the engine cannot take).
"""

import argparse
import json
import os

import onnx
from onnx import TensorProto, helper

SAMPLE_RATE = 22050


def token_lines():
    symbols = ["_", "^", "$", " "] + list("!'(),-.:;?") + [chr(c) for c in range(ord("a"), ord("z") + 1)]
    symbols += list("æçðøħŋœβθχ")  # IPA letters outside the IPA block
    symbols += [chr(c) for c in range(0x250, 0x300)]  # IPA letters
    symbols += [chr(c) for c in range(0x300, 0x370)]  # combining marks
    return [(s, i) for i, s in enumerate(symbols)]


def graph():
    const = lambda name, kind, dims, values: helper.make_tensor(name, kind, dims, values)
    nodes = [
        # Samples per token: floor(1000 x length scale), at least one.
        helper.make_node("Gather", ["scales", "one"], ["length_scale"], axis=0),
        helper.make_node("Mul", ["length_scale", "thousand"], ["scaled"]),
        helper.make_node("Floor", ["scaled"], ["floored"]),
        helper.make_node("Max", ["floored", "onef"], ["per_token_f"]),
        helper.make_node("Cast", ["per_token_f"], ["per_token"], to=TensorProto.INT64),
        # Every sample's index, and the token it belongs to.
        helper.make_node("Reshape", ["input", "flat"], ["ids"]),
        helper.make_node("Shape", ["ids"], ["count"]),
        helper.make_node("Mul", ["count", "per_token"], ["total_1"]),
        helper.make_node("Reshape", ["total_1", "scalar"], ["total"]),
        helper.make_node("Range", ["zero", "total", "one"], ["index"]),
        helper.make_node("Div", ["index", "per_token"], ["token_at"]),
        helper.make_node("Gather", ["ids", "token_at"], ["token"], axis=0),
        # A sine at 200 Hz + 10 Hz per token id.
        helper.make_node("Cast", ["token"], ["token_f"], to=TensorProto.FLOAT),
        helper.make_node("Mul", ["token_f", "ten"], ["step"]),
        helper.make_node("Add", ["step", "base"], ["frequency"]),
        helper.make_node("Cast", ["index"], ["index_f"], to=TensorProto.FLOAT),
        helper.make_node("Mul", ["index_f", "frequency"], ["cycles"]),
        helper.make_node("Mul", ["cycles", "radians"], ["phase"]),
        helper.make_node("Sin", ["phase"], ["wave"]),
        helper.make_node("Mul", ["wave", "level"], ["quiet"]),
        helper.make_node("Reshape", ["quiet", "out_shape"], ["output"]),
    ]
    initializers = [
        const("one", TensorProto.INT64, [], [1]),
        const("zero", TensorProto.INT64, [], [0]),
        const("thousand", TensorProto.FLOAT, [], [1000.0]),
        const("onef", TensorProto.FLOAT, [], [1.0]),
        const("flat", TensorProto.INT64, [1], [-1]),
        const("scalar", TensorProto.INT64, [0], []),
        const("ten", TensorProto.FLOAT, [], [10.0]),
        const("base", TensorProto.FLOAT, [], [200.0]),
        const("radians", TensorProto.FLOAT, [], [2 * 3.141592653589793 / SAMPLE_RATE]),
        const("level", TensorProto.FLOAT, [], [0.3]),
        const("out_shape", TensorProto.INT64, [3], [1, 1, -1]),
    ]
    inputs = [
        helper.make_tensor_value_info("input", TensorProto.INT64, [1, "T"]),
        helper.make_tensor_value_info("input_lengths", TensorProto.INT64, [1]),
        helper.make_tensor_value_info("scales", TensorProto.FLOAT, [3]),
    ]
    outputs = [helper.make_tensor_value_info("output", TensorProto.FLOAT, [1, 1, "N"])]
    return helper.make_graph(nodes, "stand_in_voice", inputs, outputs, initializers)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("name")
    parser.add_argument("--drop-metadata", action="append", default=[])
    args = parser.parse_args()

    metadata = {
        "model_type": "vits",
        "comment": "piper",
        "language": "English",
        "voice": "en-us",
        "has_espeak": "1",
        "n_speakers": "1",
        "sample_rate": str(SAMPLE_RATE),
    }
    for key in args.drop_metadata:
        metadata.pop(key, None)

    model = helper.make_model(graph(), opset_imports=[helper.make_opsetid("", 13)])
    model.ir_version = 8
    for key, value in metadata.items():
        entry = model.metadata_props.add()
        entry.key, entry.value = key, value
    onnx.checker.check_model(model)

    os.makedirs(args.folder, exist_ok=True)
    base = os.path.join(args.folder, args.name)
    onnx.save(model, base + ".onnx")
    tokens = token_lines()
    with open(base + ".onnx.json", "w", encoding="utf-8") as f:
        json.dump(
            {
                "dataset": args.name,
                "audio": {"sample_rate": SAMPLE_RATE, "quality": "low"},
                "espeak": {"voice": "en-us"},
                "language": {"code": "en_US", "family": "en", "region": "US", "name_english": "English"},
                "num_speakers": 1,
                "phoneme_id_map": {s: [i] for s, i in tokens},
            },
            f,
            ensure_ascii=False,
        )
    with open(os.path.join(args.folder, "tokens.txt"), "w", encoding="utf-8") as f:
        for s, i in tokens:
            f.write(f"{s} {i}\n")


if __name__ == "__main__":
    main()
