# Units of an area library that compile alone rather than in the area's unity batches: each
# defines a file-local name (a constant, a helper, a class) that another unit of its area defines
# too, which one batch cannot hold twice. A unit leaves this list once its names are its own or
# shared from one header; a new unit of an area either uses names of its own or joins the list.
# The build's check of the batches' names (cmake/unity_names.py) names each clash.
set(VX_UNITY_ALONE)
